#pragma once
// HTTP GET for text and pictures, without threads: `app.Get<eng::HttpClient>().Get(url)` starts a
// request on a libcurl multi handle that the client drives once a frame on the main thread
// (never blocking), so a routine simply waits for `request->isDone()`.
//
//   auto request = app.Get<eng::HttpClient>().Get(url);
//   eng::WaitUntil done([request] { return request->isDone(); });
//   co_await done;
//   if (request->ok()) Use(request->body());
//
// Every request is bounded: connect and whole-request timeouts, a body size cap enforced while
// receiving, a few redirects at most (each checked again), http and https only, TLS verified.
// Until remote addresses are allowed (the window build does it) only loopback hosts are reached,
// so headless runs and tests never touch the network beyond 127.0.0.1.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/App.h"

namespace eng {

struct HttpLimits {
    long connectTimeoutMs = 4000;
    long totalTimeoutMs = 8000;  // the whole request, redirects included
    size_t maxBytes = 512 * 1024;
    int maxRedirects = 3;
};

class HttpClient;

class HttpRequest {
public:
    enum class State { Running, Done, Failed, Cancelled };

    const std::string& url() const { return url_; }  // the address asked for
    State state() const { return state_; }
    // Finished one way or another: answered, failed or cancelled.
    bool isDone() const { return state_ != State::Running; }
    // Answered with a 2xx status.
    bool ok() const { return state_ == State::Done; }
    int status() const { return status_; }  // last HTTP status, 0 when none arrived
    const std::string& body() const { return body_; }
    // Why it failed, short and printable ("HTTP 404", "timed out", "larger than 524288 bytes").
    const std::string& error() const { return error_; }
    int redirects() const { return redirects_; }
    // Stops the transfer; a cancelled request is done and not ok.
    void Cancel();

    ~HttpRequest();

private:
    friend class HttpClient;
    std::string url_;
    std::string current_;  // the address being fetched (after redirects)
    HttpLimits limits_;
    State state_ = State::Running;
    int status_ = 0;
    int redirects_ = 0;
    std::string body_;
    std::string error_;
    bool overflow_ = false;
    double startedAt_ = 0;  // steady seconds
    HttpClient* client_ = nullptr;
    void* easy_ = nullptr;  // CURL*
};

class HttpClient : public System {
public:
    explicit HttpClient(App& app);
    ~HttpClient() override;
    HttpClient(const HttpClient&) = delete;

    // Starts a GET with the default limits, or with `limits`. A request the client refuses at
    // once (not http/https, a remote host while only loopback is allowed) comes back failed.
    std::shared_ptr<HttpRequest> Get(const std::string& url);
    std::shared_ptr<HttpRequest> Get(const std::string& url, const HttpLimits& limits);

    // Off by default: only 127.0.0.0/8, ::1 and "localhost" are reached.
    void setRemoteAllowed(bool on) { remoteAllowed_ = on; }
    void setDefaultLimits(const HttpLimits& limits) { defaults_ = limits; }
    const HttpLimits& defaultLimits() const { return defaults_; }
    size_t runningCount() const { return running_.size(); }
    // Headless runs play faster than real time; with pacing on, a frame with transfers running
    // waits for network activity up to its own length, so game time does not run ahead of the
    // network (a window is paced by its display and leaves this off).
    void setPacedWithGameTime(bool on) { paced_ = on; }

    // True for a loopback host name or address ("127.0.0.1", "localhost", "::1").
    static bool IsLoopbackHost(const std::string& host);

    // Drives the transfers (non-blocking) and finishes the ones that completed.
    void Frame(float dt) override;
    // Before the other frame systems, so a routine sees a finished request in the same frame.
    int order() const override { return -100; }

private:
    friend class HttpRequest;
    bool Begin(HttpRequest& request, const std::string& url);
    void Finish(HttpRequest& request, HttpRequest::State state, const std::string& error);
    void Detach(HttpRequest& request);
    void Completed(HttpRequest& request, int curlCode);

    void* multi_ = nullptr;  // CURLM*
    bool remoteAllowed_ = false;
    bool paced_ = false;
    HttpLimits defaults_;
    std::vector<std::shared_ptr<HttpRequest>> running_;
};

}  // namespace eng
