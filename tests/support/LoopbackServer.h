/*
 * Answers HTTP requests from a route table so that tests can run client code against chosen
 * replies. The constructor binds a loopback port and starts an accept thread, which hands each
 * connection to a worker that reads the request, logs its path, looks up the route and sends the
 * reply. The routes, the request log and the worker list are shared between threads under one
 * mutex, while an atomic stop flag ends the polling loops. Stop, which the destructor also calls,
 * joins the accept thread first and the workers after it.
 */
#pragma once
// A small HTTP server on 127.0.0.1 for tests: a free port chosen by the system, a table of routes
// (path -> status, body, headers, delay), every request path recorded. Each connection is
// answered on a thread of its own and closed after one response. Nothing else is listened to.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

struct Route {
    Route(int status = 200, std::string body = {}, std::vector<std::string> headers = {},
          int delayMs = 0, bool sendLength = true)
        : status(status),
          body(std::move(body)),
          headers(std::move(headers)),
          delayMs(delayMs),
          sendLength(sendLength) {}
    int status = 200;
    std::string body;
    std::vector<std::string> headers;  // extra header lines, "Location: ..."
    int delayMs = 0;                   // wait before answering
    bool sendLength = true;            // false: the body ends when the connection closes
};

class LoopbackServer {
public:
    LoopbackServer() {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        int yes = 1;
        // Has to be set before bind to have an effect on it.
        setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 asks the system for a free port; getsockname below reads back which one it gave.
        addr.sin_port = 0;
        if (bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            listen(listener_, 16) != 0) {
            close(listener_);
            // The -1 is what running() tests. No accept thread has been started on this path, so
            // Stop has nothing to join or close.
            listener_ = -1;
            return;
        }
        socklen_t len = sizeof addr;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        acceptor_ = std::thread([this] { acceptLoop(); });
    }
    ~LoopbackServer() { Stop(); }
    LoopbackServer(const LoopbackServer&) = delete;

    bool running() const { return listener_ >= 0; }
    int port() const { return port_; }
    // "http://127.0.0.1:<port><path>"
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

    // Replaces an existing route for the same path. It may be called while the server runs: a
    // request that has already copied its route keeps the old one.
    void Serve(const std::string& path, Route route) {
        std::lock_guard lock(mutex_);
        routes_[path] = std::move(route);
    }
    // Request paths in arrival order.
    std::vector<std::string> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    int count(const std::string& path) const {
        int n = 0;
        // Works on the copy returned by requests(), which takes the lock itself; the mutex is not
        // recursive, so count must not hold it here.
        for (auto& r : requests())
            if (r == path) ++n;
        return n;
    }

    void Stop() {
        // Only the first call does the work, so an explicit Stop followed by the destructor is
        // harmless.
        if (stopping_.exchange(true)) return;
        // Once the accept thread has ended, no further worker can be added to the list taken
        // below.
        if (acceptor_.joinable()) acceptor_.join();
        std::vector<std::thread> workers;
        {
            std::lock_guard lock(mutex_);
            // The threads are moved out so that they are joined without the lock; a worker still
            // needs the mutex to look up its route, and joining under it would deadlock.
            workers.swap(workers_);
        }
        for (auto& w : workers)
            w.join();
        if (listener_ >= 0) close(listener_);
    }

private:
    void acceptLoop() {
        while (!stopping_) {
            pollfd p{listener_, POLLIN, 0};
            // The 20 ms timeout lets the loop notice the stop flag even when nobody connects; a
            // bare accept would block.
            if (poll(&p, 1, 20) <= 0) continue;
            int fd = accept(listener_, nullptr, nullptr);
            if (fd < 0) continue;
            std::lock_guard lock(mutex_);
            workers_.emplace_back([this, fd] { answer(fd); });
        }
    }

    void answer(int fd) {
        std::string request;
        char buf[4096];
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        // Reads up to the blank line that ends the headers, for at most about two seconds. One
        // recv may bring only part of them, so the pieces are gathered and searched again.
        while (request.find("\r\n\r\n") == std::string::npos && !stopping_ &&
               std::chrono::steady_clock::now() < until) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0) continue;
            ssize_t n = recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            request.append(buf, static_cast<size_t>(n));
        }
        std::string path;
        // Takes the text between the first two spaces: in "GET /a HTTP/1.1" they are at 3 and 6,
        // giving "/a". With no space the path stays empty and is still recorded.
        if (auto sp = request.find(' '); sp != std::string::npos)
            path = request.substr(sp + 1, request.find(' ', sp + 1) - sp - 1);
        Route route{404, "not here", {}, 0, true};
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(path);
            // Copied under the lock, so the delay and the sending below hold up neither other
            // workers nor Serve.
            if (auto it = routes_.find(path); it != routes_.end()) route = it->second;
        }
        // Sleeps in 10 ms slices so that Stop need not wait out a long delay; 25 ms becomes three
        // slices.
        for (int waited = 0; waited < route.delayMs && !stopping_; waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::string head =
            "HTTP/1.1 " + std::to_string(route.status) + " X\r\nConnection: close\r\n";
        if (route.sendLength)
            head += "Content-Length: " + std::to_string(route.body.size()) + "\r\n";
        for (auto& h : route.headers)
            head += h + "\r\n";
        std::string all = head + "\r\n" + route.body;
        // send may accept only part of the data, so the loop continues from what has gone out.
        // MSG_NOSIGNAL turns a client that hung up into an error return instead of a SIGPIPE that
        // would kill the test process.
        for (size_t sent = 0; sent < all.size() && !stopping_;) {
            ssize_t n = send(fd, all.data() + sent, all.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<size_t>(n);
        }
        close(fd);
    }

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    mutable std::mutex mutex_;
    std::map<std::string, Route> routes_;
    std::vector<std::string> requests_;
    std::vector<std::thread> workers_;
};

}  // namespace testsupport
