/*
 * Performs HTTP GETs on one libcurl multi handle that is driven from Frame, with no thread of its
 * own. Get lists a request in running_, and Begin checks the address and hands an easy handle to
 * curl. Frame then moves the data and passes each finished transfer to Completed, which either
 * calls Begin again for a redirect or ends the request. Every ending goes through Finish, which
 * frees the easy handle, records the outcome and drops the client's reference. libcurl is loaded
 * at run time, by the first request that needs it.
 */
#include "engine/platform/HttpClient.h"

#include <arpa/inet.h>
// The table below holds curl's functions themselves, not its type-checking wrapper macros.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <mutex>

#include "engine/core/OptionalLibrary.h"

namespace eng {

namespace {

#define LATCHWORKS_CURL_FUNCTIONS(X)                                                        \
    X(curl_global_init)                                                                     \
    X(curl_url)                                                                             \
    X(curl_url_set)                                                                         \
    X(curl_url_get) X(curl_url_cleanup) X(curl_free) X(curl_easy_init) X(curl_easy_reset)   \
        X(curl_easy_cleanup) X(curl_easy_setopt) X(curl_easy_getinfo) X(curl_easy_strerror) \
            X(curl_multi_init) X(curl_multi_cleanup) X(curl_multi_add_handle)               \
                X(curl_multi_remove_handle) X(curl_multi_perform) X(curl_multi_poll)        \
                    X(curl_multi_info_read)
// libcurl (with its TLS, Kerberos, LDAP, SSH and HTTP/2 libraries) loads with the first
// download, not at start-up.
LATCHWORKS_LIBRARY_FUNCTIONS(CurlLibrary, LATCHWORKS_CURL_FUNCTIONS, "downloads", "libcurl.so.4",
                             "libcurl-gnutls.so.4", "libcurl.so");

// Only called once a request has a multi handle, so libcurl has loaded.
const CurlLibrary& Curl() {
    // Load's result is not tested here, so EnsureMulti must have succeeded before anything reaches
    // this call.
    return *CurlLibrary::Load();
}

// The multi handle every request runs on, made with the first request; false where libcurl
// is missing.
bool EnsureMulti(void*& multi) {
    if (multi) return true;
    const CurlLibrary* curl = CurlLibrary::Load();
    if (!curl) return false;
    // Global initialisation belongs to the process, not to a client, so a second HttpClient gets
    // its own multi handle but skips this step.
    static std::once_flag once;
    std::call_once(once, [curl] { curl->curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi = curl->curl_multi_init();
    return multi != nullptr;
}

// Only differences between two readings mean anything. The steady clock keeps a change of the
// system time from stretching or cutting a timeout.
double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Refuses every connection that does not go to a loopback address (after name resolution, so
// a redirect or a name that resolves elsewhere cannot slip through).
curl_socket_t OpenLoopbackOnly(void*, curlsocktype, curl_sockaddr* address) {
    // Stays false for address families other than the two below, so those are refused as well.
    bool loopback = false;
    if (address->family == AF_INET) {
        auto* in = reinterpret_cast<const sockaddr_in*>(&address->addr);
        loopback = (ntohl(in->sin_addr.s_addr) >> 24) == 127;
    } else if (address->family == AF_INET6) {
        auto* in6 = reinterpret_cast<const sockaddr_in6*>(&address->addr);
        loopback = IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr) ||
                   (IN6_IS_ADDR_V4MAPPED(&in6->sin6_addr) && in6->sin6_addr.s6_addr[12] == 127);
    }
    if (!loopback) return CURL_SOCKET_BAD;
    return socket(address->family, address->socktype, address->protocol);
}

struct UrlParts {
    std::string scheme, host;
};

// False when `url` is no address at all; the scheme (lower case) and host may still be empty.
bool SplitUrl(const std::string& url, UrlParts& out) {
    CURLU* u = Curl().curl_url();
    if (!u) return false;
    // With flags 0 curl does not guess a scheme, so "example.com/a" fails to parse here.
    bool ok = Curl().curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
    for (auto [part, into] :
         {std::pair{CURLUPART_SCHEME, &out.scheme}, {CURLUPART_HOST, &out.host}}) {
        char* text = nullptr;
        // A part the address lacks leaves its string empty; Begin tests for that separately.
        if (ok && Curl().curl_url_get(u, part, &text, 0) == CURLUE_OK) {
            *into = text;
            Curl().curl_free(text);
        }
    }
    Curl().curl_url_cleanup(u);
    std::transform(out.scheme.begin(), out.scheme.end(), out.scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ok;
}

// Whether `url` is plainly http(s) to a named host other than localhost: refused anyway where
// remote addresses are off, so libcurl need not load to refuse it. False wherever unsure (an IP
// address in any spelling, user info, odd characters): curl's own parse then decides.
bool PlainlyRemote(const std::string& url) {
    std::string lower = url.substr(0, 8);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    size_t start = lower.rfind("http://", 0) == 0 ? 7 : lower.rfind("https://", 0) == 0 ? 8 : 0;
    if (start == 0) return false;
    size_t end = url.find_first_of("/?#", start);
    std::string host =
        url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // "example.com:8080" splits into host and port. In "user:pw@host" or "[::1]" the text after
    // the first colon is not all digits, so the answer is false.
    if (size_t colon = host.find(':'); colon != std::string::npos) {
        const std::string port = host.substr(colon + 1);
        if (!std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c); }))
            return false;
        host.resize(colon);
    }
    // Becomes true once some dot-separated part begins with a letter. "cdn.example.com" qualifies;
    // "127.1" and "0x7f.1" do not, as each part begins with a digit.
    bool named = false, labelStart = true;
    for (unsigned char c : host) {
        if (!std::isalnum(c) && c != '.' && c != '-') return false;
        if (labelStart && std::isalpha(c)) named = true;  // no IPv4 number starts a part so
        labelStart = c == '.';
    }
    std::transform(host.begin(), host.end(), host.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return named && host != "localhost";
}

}  // namespace

// ---- HttpRequest ----

HttpRequest::~HttpRequest() {
    // Has nothing to do after Finish, because Detach has already freed the handle and cleared
    // easy_.
    if (easy_) Curl().curl_easy_cleanup(static_cast<CURL*>(easy_));
}

// Finish clears client_, so a second Cancel, or one made after the client is destroyed, does
// nothing. Finish may also drop the last reference to this request, so no member may be touched
// after the call.
void HttpRequest::Cancel() {
    if (state_ == State::Running && client_) client_->Finish(*this, State::Cancelled, "cancelled");
}

// ---- HttpClient ----

HttpClient::HttpClient(App&) {}

// Each Finish removes one entry from running_, which ends the loop; the local copy keeps the
// request alive meanwhile. The easy handles must leave the multi handle before it is cleaned up.
HttpClient::~HttpClient() {
    while (!running_.empty()) {
        auto request = running_.back();
        Finish(*request, HttpRequest::State::Cancelled, "cancelled");
    }
    if (multi_) Curl().curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

bool HttpClient::IsLoopbackHost(const std::string& host) {
    std::string h = host;
    std::transform(h.begin(), h.end(), h.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The bracketed form is how curl's URL parser returns an IPv6 host.
    if (h == "localhost" || h == "::1" || h == "[::1]") return true;
    in_addr v4{};
    return inet_pton(AF_INET, h.c_str(), &v4) == 1 && (ntohl(v4.s_addr) >> 24) == 127;
}

std::shared_ptr<HttpRequest> HttpClient::Get(const std::string& url) {
    return Get(url, defaults_);
}

std::shared_ptr<HttpRequest> HttpClient::Get(const std::string& url, const HttpLimits& limits) {
    auto request = std::make_shared<HttpRequest>();
    request->url_ = url;
    request->limits_ = limits;
    request->startedAt_ = SteadySeconds();
    request->client_ = this;
    // Listed before Begin, because Begin may call Finish, which erases the entry. The local
    // pointer keeps a request refused at once alive for the caller.
    running_.push_back(request);
    Begin(*request, url);
    return request;
}

// Runs for the first address and again for each redirect, so every hop passes the same checks.
// When it returns false the request has already been finished, and the caller has nothing left to
// report.
bool HttpClient::Begin(HttpRequest& request, const std::string& url) {
    if (!remoteAllowed_ && PlainlyRemote(url)) {
        Finish(request, HttpRequest::State::Failed, "remote addresses are off in this run");
        return false;
    }
    if (!EnsureMulti(multi_)) {
        Finish(request, HttpRequest::State::Failed, "downloads are off (no libcurl)");
        return false;
    }
    UrlParts parts;
    if (!SplitUrl(url, parts)) {
        Finish(request, HttpRequest::State::Failed, "not a valid address");
        return false;
    }
    if (parts.scheme != "http" && parts.scheme != "https") {
        Finish(request, HttpRequest::State::Failed,
               request.redirects_ ? "redirected to a refused address" : "only http and https");
        return false;
    }
    if (parts.host.empty()) {
        Finish(request, HttpRequest::State::Failed, "not a valid address");
        return false;
    }
    // Judges the host as written; OpenLoopbackOnly later judges the address it resolves to.
    if (!remoteAllowed_ && !IsLoopbackHost(parts.host)) {
        Finish(request, HttpRequest::State::Failed, "remote addresses are off in this run");
        return false;
    }
    // startedAt_ is set once in Get, so redirects share one budget: with a limit of 8000 ms and
    // 3000 ms spent, this hop gets 5000.
    long left = request.limits_.totalTimeoutMs -
                static_cast<long>((SteadySeconds() - request.startedAt_) * 1000.0);
    if (left <= 0) {
        Finish(request, HttpRequest::State::Failed, "timed out");
        return false;
    }

    auto* multi = static_cast<CURLM*>(multi_);
    CURL* easy = static_cast<CURL*>(request.easy_);
    // On a redirect the handle is still attached to the multi handle and must be removed before
    // reuse. The reset clears its options, which is why all of them are set again below.
    if (easy) {
        Curl().curl_multi_remove_handle(multi, easy);
        Curl().curl_easy_reset(easy);
    } else {
        easy = Curl().curl_easy_init();
        request.easy_ = easy;
    }
    if (!easy) {
        Finish(request, HttpRequest::State::Failed, "out of memory");
        return false;
    }
    request.current_ = url;
    // Drops what the redirect response itself carried, so the body and the size cap count only
    // this hop.
    request.body_.clear();
    request.overflow_ = false;

    Curl().curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    Curl().curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    Curl().curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    Curl().curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);  // followed here, each one checked
    // Connecting may not outlast the whole request: a 4000 ms limit with 1500 ms left becomes
    // 1500.
    Curl().curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                            std::min(request.limits_.connectTimeoutMs, left));
    Curl().curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, left);
    Curl().curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    Curl().curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    Curl().curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // Lets curl stop early when the server announces a larger size; the write callback covers
    // replies that announce none.
    Curl().curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                            static_cast<curl_off_t>(request.limits_.maxBytes));
    Curl().curl_easy_setopt(easy, CURLOPT_USERAGENT, "Latchworks");
    // curl_easy_setopt is variadic, so the plus sign turns the lambda into the plain function
    // pointer that curl expects.
    Curl().curl_easy_setopt(
        easy, CURLOPT_WRITEFUNCTION,
        +[](char* data, size_t size, size_t count, void* user) -> size_t {
            auto& r = *static_cast<HttpRequest*>(user);
            size_t n = size * count;
            // A body of exactly maxBytes is accepted; one byte more aborts.
            if (r.body_.size() + n > r.limits_.maxBytes) {
                r.overflow_ = true;
                return 0;  // aborts the transfer
            }
            r.body_.append(data, n);
            return n;
        });
    // curl holds this raw pointer during the transfer, and the entry in running_ keeps the request
    // alive for it.
    Curl().curl_easy_setopt(easy, CURLOPT_WRITEDATA, &request);
    Curl().curl_easy_setopt(easy, CURLOPT_PRIVATE, &request);
    if (!remoteAllowed_)
        Curl().curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, OpenLoopbackOnly);
    if (Curl().curl_multi_add_handle(multi, easy) != CURLM_OK) {
        Finish(request, HttpRequest::State::Failed, "could not start");
        return false;
    }
    return true;
}

void HttpClient::Detach(HttpRequest& request) {
    if (auto* easy = static_cast<CURL*>(request.easy_)) {
        Curl().curl_multi_remove_handle(static_cast<CURLM*>(multi_), easy);
        Curl().curl_easy_cleanup(easy);
        request.easy_ = nullptr;
    }
}

// The single way out of Running. Only a Done request keeps its body, so a failed or cancelled one
// never exposes partial data.
void HttpClient::Finish(HttpRequest& request, HttpRequest::State state, const std::string& error) {
    Detach(request);
    request.state_ = state;
    request.error_ = error;
    request.client_ = nullptr;
    if (state != HttpRequest::State::Done) request.body_.clear();
    // Last: this may release the request.
    std::erase_if(running_,
                  [&](const std::shared_ptr<HttpRequest>& r) { return r.get() == &request; });
}

void HttpClient::Completed(HttpRequest& request, int code) {
    auto* easy = static_cast<CURL*>(request.easy_);
    long status = 0;
    Curl().curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    request.status_ = static_cast<int>(status);
    if (code != CURLE_OK) {
        std::string error;
        // overflow_ is tested first because an abort by the write callback reaches here as a
        // general write error.
        if (request.overflow_ || code == CURLE_FILESIZE_EXCEEDED)
            error = "larger than " + std::to_string(request.limits_.maxBytes) + " bytes";
        else if (code == CURLE_OPERATION_TIMEDOUT)
            error = "timed out";
        else
            error = Curl().curl_easy_strerror(static_cast<CURLcode>(code));
        Finish(request, HttpRequest::State::Failed, error);
        return;
    }
    // Covers the whole 3xx range, so a 304, which normally names no new address, ends as failed.
    if (status >= 300 && status < 400) {
        char* next = nullptr;
        Curl().curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &next);
        if (!next || !*next) {
            Finish(request, HttpRequest::State::Failed,
                   "HTTP " + std::to_string(status) + " without a new address");
            return;
        }
        // With a limit of 3, the third redirect is followed and the fourth fails.
        if (request.redirects_ >= request.limits_.maxRedirects) {
            Finish(request, HttpRequest::State::Failed, "too many redirects");
            return;
        }
        ++request.redirects_;
        std::string target = next;  // copied: the easy handle is reset by Begin
        Begin(request, target);
        return;
    }
    if (status < 200 || status >= 300) {
        Finish(request, HttpRequest::State::Failed, "HTTP " + std::to_string(status));
        return;
    }
    Finish(request, HttpRequest::State::Done, "");
}

void HttpClient::Frame(float dt) {
    // Also guards multi_: a request still listed here got through Begin, so the multi handle
    // exists.
    if (running_.empty()) return;
    auto* multi = static_cast<CURLM*>(multi_);
    int still = 0;
    Curl().curl_multi_perform(multi, &still);
    // Waits at most the frame's length, 16 ms for a dt of 0.016, and returns sooner on network
    // activity. The second perform handles what arrived.
    if (paced_ && still > 0) {
        int ready = 0;
        Curl().curl_multi_poll(multi, nullptr, 0, static_cast<int>(dt * 1000.0f), &ready);
        Curl().curl_multi_perform(multi, &still);
    }
    int queued = 0;
    while (CURLMsg* msg = Curl().curl_multi_info_read(multi, &queued)) {
        if (msg->msg != CURLMSG_DONE) continue;
        HttpRequest* raw = nullptr;
        Curl().curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &raw);
        // Copied out now, because Completed removes the easy handle from the multi handle and msg
        // is not valid after that.
        int code = msg->data.result;
        auto it =
            std::find_if(running_.begin(), running_.end(),
                         [&](const std::shared_ptr<HttpRequest>& r) { return r.get() == raw; });
        if (it == running_.end()) continue;
        auto keep = *it;  // alive while it finishes or follows a redirect
        Completed(*keep, code);
    }
}

}  // namespace eng
