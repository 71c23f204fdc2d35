// The HTTP client task: the transfer-independent base, then the libcurl task.
//
// Sections: base; libcurl handle and options; performing; handlers; finish
// and clear.
#include "rudo-http/RUDOHttpTask.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "rudo-datautil/RUDOXmlText.h"
#include "rudo-http/RUDOUrlMgrCurl.h"
#include "rudo-lua/RUDOLogMgr.h"
#include "rudo-lua/RUDOLuaRuntime.h"

namespace {

// Messages are logged with a null Lua state, so the macro also works in functions that have none
// at hand.
#define HTTP_TASK_LOG(...) RUDOLogMgr::LogF(static_cast<const RUDOLuaState*>(nullptr), LOG_ERROR, __VA_ARGS__)

// A refused option is logged and nothing more: the caller carries on with the handle as it stands.
void HttpTaskCheck(CURLcode code) {
    if (code != CURLE_OK) HTTP_TASK_LOG("%s\n", curl_easy_strerror(code));
}

}  // namespace

const char* const RUDOHttpTaskBase::kDefaultUserAgent = "rudo-host/1.0 (HTTP client)";

// ---------------------------------------------------------------------------
// Base

RUDOHttpTaskBase::~RUDOHttpTaskBase() {
    mStream.Set(this, nullptr);
    mCallback.Clear();
    mSelfRef.Clear();
}

// Copies the smaller of the two sizes and does not tell the caller how much that was: with a body
// of 4 bytes and a size of 10, the last 6 bytes keep what they held.
void RUDOHttpTaskBase::GetData(void* destination, size_t size) {
    if (!destination) return;
    const size_t n = std::min(size, mBody.size());
    if (n) std::memcpy(destination, mBody.data(), n);
}

// The last value set for a name wins, and null counts as empty text. The map is read in Prepare,
// so a header set during a transfer goes out with the next one.
void RUDOHttpTaskBase::SetHeader(const char* name, const char* value) {
    mRequestHeaders[name ? name : ""] = value ? value : "";
}

void RUDOHttpTaskBase::HttpPost(const char* url, const char* userAgent, const void* bytes, size_t size,
                                bool verbose) {
    SetUrl(url);
    SetVerb(HTTP_POST);
    SetBody(bytes, size);
    SetUserAgent(userAgent);
    SetVerbose(verbose);
}

void RUDOHttpTaskBase::HttpGet(const char* url, const char* userAgent, bool verbose) {
    // The body goes before the verb is set: SetVerb changes the method's name but not the body, so
    // one left by an earlier HttpPost would still be sent under "GET".
    if (auto* curl = dynamic_cast<RUDOHttpTaskCurl*>(this)) curl->DropBody();
    SetUrl(url);
    SetVerb(HTTP_GET);
    SetUserAgent(userAgent);
    SetVerbose(verbose);
}

// True means that there was a body to parse, not that it was well-formed XML.
bool RUDOHttpTaskBase::ParseBodyXml(TiXmlDocument& document) const {
    if (mBody.empty()) return false;
    std::string text(mBody.begin(), mBody.end());
    RUDOParseXmlText(document, text);
    return true;
}

// The busy flag falls before the early returns, so a task without a callback or an active runtime
// becomes idle too. The callback receives the task and the response code.
void RUDOHttpTaskBase::Finish() {
    mBusy = false;
    if (mCallback.IsEmpty()) return;
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
    if (!runtime) return;
    RUDOScopedLuaState state;
    runtime->GetScopedState(state);
    if (!mCallback.PushRef(state)) return;
    if (!PushLuaUserdata(state)) {
        // The callback is already on the stack; popping it leaves the stack as it was found.
        lua_pop(state.GetLuaState(), 1);
        return;
    }
    state.Push(static_cast<double>(mResponseCode));
    state.DebugCall(2, 0);
}

// The reference is taken once however many calls ask for it, so a single ReleaseSelf undoes them
// all.
void RUDOHttpTaskBase::RetainSelf() {
    if (mSelfRef.IsEmpty()) mSelfRef.SetRefToObject(this);
}

void RUDOHttpTaskBase::ReleaseSelf() { mSelfRef.Clear(); }

// Null when the header is missing. The pointer leads into the map, which the next Prepare or Clear
// empties, so copy the text to keep it.
const std::string* RUDOHttpTaskBase::FindResponseHeader(const std::string& name) const {
    auto it = mResponseHeaders.find(name);
    return it == mResponseHeaders.end() ? nullptr : &it->second;
}

// ---------------------------------------------------------------------------
// libcurl handle and options

RUDOHttpTaskCurl::RUDOHttpTaskCurl() {
    JB_RTTI_INIT(RUDOHttpTaskBase);
    // Clear frees the handle, so it has to come before AffirmHandle makes one.
    Clear();
    AffirmHandle();
}

RUDOHttpTaskCurl::~RUDOHttpTaskCurl() { Clear(); }

// Makes the handle once, with the options that outlast a single transfer; Prepare sets the others.
// The handlers get this task as a raw pointer, so it must stay at its address while the handle
// lives. When curl_easy_init fails, mHandle stays null and the setters and both perform methods
// return at once.
void RUDOHttpTaskCurl::AffirmHandle() {
    if (mHandle) return;
    mHandle = curl_easy_init();
    if (!mHandle) return;
    HttpTaskCheck(curl_easy_setopt(mHandle, CURLOPT_HEADERFUNCTION, &RUDOHttpTaskCurl::HandleHeader));
    HttpTaskCheck(curl_easy_setopt(mHandle, CURLOPT_HEADERDATA, this));
    HttpTaskCheck(curl_easy_setopt(mHandle, CURLOPT_WRITEFUNCTION, &RUDOHttpTaskCurl::HandleWrite));
    HttpTaskCheck(curl_easy_setopt(mHandle, CURLOPT_WRITEDATA, this));
    // A status of 400 or above then ends the transfer with an error instead of delivering the
    // body; SetFailOnError(false) lets the body through.
    HttpTaskCheck(curl_easy_setopt(mHandle, CURLOPT_FAILONERROR, 1L));
    // libcurl calls the progress handler only while this option is 0; without it Cancel would have
    // no effect and mProgress would stay at 0.
    HttpTaskCheck(curl_easy_setopt(mHandle, CURLOPT_NOPROGRESS, 0L));
    HttpTaskCheck(curl_easy_setopt(mHandle, CURLOPT_XFERINFOFUNCTION, &RUDOHttpTaskCurl::HandleProgress));
    HttpTaskCheck(curl_easy_setopt(mHandle, CURLOPT_XFERINFODATA, this));
    HttpTaskCheck(curl_easy_setopt(mHandle, CURLOPT_SSL_VERIFYPEER, 1L));
    HttpTaskCheck(curl_easy_setopt(mHandle, CURLOPT_SSL_VERIFYHOST, 2L));
    HttpTaskCheck(curl_easy_setopt(mHandle, CURLOPT_CONNECTTIMEOUT, 0L));
    // Keeps libcurl from using signals for its timeouts, which do not suit a process with several
    // threads.
    HttpTaskCheck(curl_easy_setopt(mHandle, CURLOPT_NOSIGNAL, 1L));
    static_assert(sizeof mErrorText >= CURL_ERROR_SIZE, "libcurl's error buffer");
    HttpTaskCheck(curl_easy_setopt(mHandle, CURLOPT_ERRORBUFFER, mErrorText));
}

// True tells the caller to return without touching the handle or its buffers, which the running
// transfer is using.
bool RUDOHttpTaskCurl::RefuseInFlight(const char* what) const {
    if (!mInFlight) return false;
    HTTP_TASK_LOG("HTTP task: %s refused while its transfer runs\n", what);
    return true;
}

// Sets a flag and returns; the transfer ends when HandleProgress next runs and hands the flag to
// libcurl. Prepare clears it, so a call made before a transfer starts does not cancel that
// transfer.
void RUDOHttpTaskCurl::Cancel() { mCancel.store(1, std::memory_order_release); }

void RUDOHttpTaskCurl::SetBody(const void* bytes, size_t size) {
    if (!mHandle || RefuseInFlight("setBody")) return;
    // libcurl keeps the address given as CURLOPT_POSTFIELDS and does not copy the bytes, so
    // mRequestBody must not change until the transfer is over. A null address counts as an empty
    // body whatever the size says.
    mRequestBody.assign(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + (bytes ? size : 0));
    // An empty body still needs an address: libcurl would read a null one as
    // "the body comes from the read function".
    static const char kEmpty[1] = {0};
    HttpTaskCheck(curl_easy_setopt(mHandle, CURLOPT_POSTFIELDS,
                                   mRequestBody.empty() ? kEmpty : reinterpret_cast<const char*>(mRequestBody.data())));
    // With the size given, the body may hold zero bytes; libcurl would otherwise measure it as a C
    // string.
    HttpTaskCheck(curl_easy_setopt(mHandle, CURLOPT_POSTFIELDSIZE, static_cast<long>(mRequestBody.size())));
}

void RUDOHttpTaskCurl::DropBody() {
    if (!mHandle || RefuseInFlight("httpGet")) return;
    mRequestBody.clear();
    // Leaves the POST state: the method and body come from the verb alone.
    HttpTaskCheck(curl_easy_setopt(mHandle, CURLOPT_HTTPGET, 1L));
}

void RUDOHttpTaskCurl::SetCookieDst(const char* path) {
    if (!mHandle || RefuseInFlight("setCookieDst")) return;
    HttpTaskCheck(curl_easy_setopt(mHandle, CURLOPT_COOKIEFILE, path ? path : ""));
}

void RUDOHttpTaskCurl::SetCookieSrc(const char* path) {
    if (!mHandle || RefuseInFlight("setCookieSrc")) return;
    HttpTaskCheck(curl_easy_setopt(mHandle, CURLOPT_COOKIEJAR, path ? path : ""));
}

void RUDOHttpTaskCurl::SetFailOnError(bool enable) {
    if (!mHandle || RefuseInFlight("setFailOnError")) return;
    HttpTaskCheck(curl_easy_setopt(mHandle, CURLOPT_FAILONERROR, enable ? 1L : 0L));
}

void RUDOHttpTaskCurl::SetSSLOptions(bool verifyPeer, bool verifyHost, const char* caFile) {
    if (!mHandle || RefuseInFlight("setSSLOptions")) return;
    HttpTaskCheck(curl_easy_setopt(mHandle, CURLOPT_SSL_VERIFYPEER, verifyPeer ? 1L : 0L));
    // The value 2 makes libcurl compare the certificate's name with the host; 0 turns that check
    // off.
    HttpTaskCheck(curl_easy_setopt(mHandle, CURLOPT_SSL_VERIFYHOST, verifyHost ? 2L : 0L));
    HttpTaskCheck(curl_easy_setopt(mHandle, CURLOPT_CAINFO, caFile));
}

void RUDOHttpTaskCurl::SetUrl(const char* url) {
    if (!mHandle || RefuseInFlight("setUrl")) return;
    HttpTaskCheck(curl_easy_setopt(mHandle, CURLOPT_URL, url ? url : ""));
}

void RUDOHttpTaskCurl::SetUserAgent(const char* text) {
    if (!mHandle || RefuseInFlight("setUserAgent")) return;
    HttpTaskCheck(curl_easy_setopt(mHandle, CURLOPT_USERAGENT, text));
}

void RUDOHttpTaskCurl::SetVerb(uint32_t verb) {
    if (!mHandle || RefuseInFlight("setVerb")) return;
    static const char* const kVerbs[] = {"GET", "HEAD", "POST", "PUT", "DELETE"};
    // A verb past HTTP_DELETE leaves the former method name in place.
    if (verb <= HTTP_DELETE) HttpTaskCheck(curl_easy_setopt(mHandle, CURLOPT_CUSTOMREQUEST, kVerbs[verb]));
    // The custom request replaces just the method's word, so HEAD also needs this option, or
    // libcurl would wait for a body that a HEAD response does not carry.
    HttpTaskCheck(curl_easy_setopt(mHandle, CURLOPT_NOBODY, verb == HTTP_HEAD ? 1L : 0L));
}

void RUDOHttpTaskCurl::SetVerbose(bool enable) {
    if (!mHandle || RefuseInFlight("setVerbose")) return;
    HttpTaskCheck(curl_easy_setopt(mHandle, CURLOPT_VERBOSE, enable ? 1L : 0L));
}

// ---------------------------------------------------------------------------
// Performing

JBStream* RUDOHttpTaskCurl::DefaultSink() {
    // A stream set on the task takes the body as it arrives; mBody then stays empty, since Finish
    // copies from the task's own two streams only.
    if (RUDOStream* stream = mStream.Get()) return stream;
    return &mMemStream;
}

void RUDOHttpTaskCurl::Prepare() {
    // A fresh response: nothing of the previous transfer shows through.
    mMemStream.Clear();
    mByteStream.Clear();
    mBody.clear();
    mResponseHeaders.clear();
    mResponseCode = 0;
    mError.clear();
    mResult = CURLE_OK;
    // Without this, a failure for which libcurl writes no text would be reported with the message
    // of an earlier transfer.
    mErrorText[0] = 0;
    mProgress.store(0.0f, std::memory_order_relaxed);
    mCancel.store(0, std::memory_order_release);
    // The sink may still change: HandleHeader moves from mMemStream to mByteStream once the body's
    // length is known.
    mSink = DefaultSink();

    // The header list is built anew for every transfer (appending to the old
    // one would send every header once more each time).
    curl_slist_free_all(mHeaderList);
    mHeaderList = nullptr;
    // libcurl reads "name:" as "remove that header"; "name;" is how it is
    // told to send the header with an empty value (as "name:").
    for (const auto& [name, value] : mRequestHeaders) {
        std::string line = value.empty() ? name + ";" : name + ": " + value;
        // curl_slist_append returns null when it fails and leaves the old list whole; keeping
        // mHeaderList then loses one header instead of all of them.
        if (curl_slist* grown = curl_slist_append(mHeaderList, line.c_str())) mHeaderList = grown;
    }
    // libcurl does not copy the list, so it has to live until the transfer is over. A null list
    // takes back the one set before.
    HttpTaskCheck(curl_easy_setopt(mHandle, CURLOPT_HTTPHEADER, mHeaderList));
    curl_easy_setopt(mHandle, CURLOPT_CONNECTTIMEOUT, static_cast<long>(kConnectTimeout));
    curl_easy_setopt(mHandle, CURLOPT_FOLLOWLOCATION, mFollowRedirects ? 1L : 0L);
    HttpTaskCheck(curl_easy_setopt(mHandle, CURLOPT_TIMEOUT, static_cast<long>(mTimeout)));
}

// Blocks the caller until the transfer is over; Finish, and with it the callback, runs before this
// returns.
void RUDOHttpTaskCurl::PerformSync() {
    if (!mHandle || RefuseInFlight("performSync")) return;
    Prepare();
    SetTransferResult(curl_easy_perform(mHandle));
    Finish();
}

void RUDOHttpTaskCurl::PerformAsync() {
    if (!mHandle || RefuseInFlight("performAsync")) return;
    // Must be complete before AddHandle, after which the handlers may run on the transfer's
    // thread.
    Prepare();
    if (RUDOUrlMgrCurl* manager = RUDOUrlMgrCurl::Affirm()) manager->AddHandle(this);
}

// ---------------------------------------------------------------------------
// Handlers (on the transfer's thread)

size_t RUDOHttpTaskCurl::HandleHeader(char* line, size_t size, size_t count, void* data) {
    auto* task = static_cast<RUDOHttpTaskCurl*>(data);
    const size_t n = size * count;
    // The status line of each response (a redirect hop, an interim 100): the
    // body belongs to the last response, so a pre-sized body of an earlier
    // one is dropped.
    if (n >= 5 && std::memcmp(line, "HTTP/", 5) == 0 && task->mSink == &task->mByteStream) {
        task->mByteStream.Clear();
        task->mBody.clear();
        task->mSink = task->DefaultSink();
    }
    const char* colon = static_cast<const char*>(std::memchr(line, ':', n));
    // The line "HTTP/1.1 200 OK" and the blank line after the headers store nothing. They still
    // return n, because libcurl takes any other count as a failure.
    if (!colon) return n;
    std::string name(static_cast<const char*>(line), colon);
    const char* begin = colon + 1;
    const char* end = line + n;
    while (begin < end && std::isspace(static_cast<unsigned char>(*begin))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(end[-1]))) --end;
    // Trimming takes off the line end too: "Content-Type: text/html\r\n" gives the name
    // "Content-Type" and the value "text/html".
    std::string value(begin, end);
    // A repeated header is joined with a comma: "a" and then "b" reads "a,b".
    auto it = task->mResponseHeaders.find(name);
    if (it != task->mResponseHeaders.end()) it->second += "," + value;
    else task->mResponseHeaders.emplace(name, value);

    // A known length lets the body be written straight into mBody, which spares the copy Finish
    // makes from mMemStream. A stream set on the task is never replaced, since the sink must be
    // mMemStream here.
    if (n >= 14 && std::memcmp(line, "content-length", 14) == 0 && task->mSink == &task->mMemStream) {
        uint64_t length = 0;
        bool digits = !value.empty();
        for (char c : value) {
            // Testing the limit before each digit stops a long run of digits soon after it is
            // passed; "120" grows as 1, 12, 120. The last digit can still pass the limit, which
            // the test after the loop catches.
            if (c < '0' || c > '9' || length > kPresizeLimit) {
                digits = false;
                break;
            }
            length = length * 10 + static_cast<uint64_t>(c - '0');
        }
        if (digits && length != 0 && length <= kPresizeLimit) {
            task->mBody.resize(length);
            // The stream writes into mBody's own memory, so mBody must not grow or be replaced
            // while this stream is the sink.
            task->mByteStream.SetBuffer(task->mBody.data(), length, length);
            task->mByteStream.SetCursor(0);
            task->mSink = &task->mByteStream;
        }
    }
    return n;
}

void RUDOHttpTaskCurl::SpillToMemory() {
    // The cursor counts the bytes received, not the length announced. It and the bytes in mBody
    // have to be read before the clears below.
    const uint64_t received = mByteStream.GetCursor();
    mMemStream.Clear();
    if (received) mMemStream.WriteBytes(mBody.data(), received);
    mByteStream.Clear();
    mBody.clear();
    mSink = &mMemStream;
}

size_t RUDOHttpTaskCurl::HandleWrite(char* bytes, size_t size, size_t count, void* data) {
    auto* task = static_cast<RUDOHttpTaskCurl*>(data);
    // With 10 bytes announced, 8 stored and 4 arriving, 12 exceeds the capacity: the 8 move to
    // mMemStream and the 4 follow them there.
    const size_t n = size * count;
    // More than announced: keep every byte rather than cut at the capacity.
    if (task->mSink == &task->mByteStream && task->mByteStream.GetCursor() + n > task->mByteStream.GetCapacity())
        task->SpillToMemory();
    if (task->mSink && n) task->mSink->WriteBytes(bytes, n);
    // The full count is returned even without a sink, because a smaller one would make libcurl
    // fail the transfer.
    return n;
}

int RUDOHttpTaskCurl::HandleProgress(void* data, int64_t downloadTotal, int64_t downloadNow, int64_t, int64_t) {
    auto* task = static_cast<RUDOHttpTaskCurl*>(data);
    // The total is 0 while the length is unknown; the progress then keeps its last value. 50 of
    // 200 bytes gives 0.25.
    if (downloadTotal != 0) {
        float p = static_cast<float>(static_cast<double>(downloadNow) / static_cast<double>(downloadTotal));
        task->mProgress.store(std::clamp(p, 0.0f, 1.0f), std::memory_order_relaxed);
    }
    // A value other than 0 makes libcurl abort with CURLE_ABORTED_BY_CALLBACK, by which Finish
    // tells a cancelled transfer from a failed one.
    return task->mCancel.load(std::memory_order_acquire);
}

// ---------------------------------------------------------------------------
// Finish and clear

void RUDOHttpTaskCurl::Finish() {
    long code = 0;
    if (mHandle) curl_easy_getinfo(mHandle, CURLINFO_RESPONSE_CODE, &code);
    mResponseCode = static_cast<int32_t>(code);
    if (mResult != CURLE_OK) {
        const CURLcode result = static_cast<CURLcode>(mResult);
        mError = mErrorText[0] ? mErrorText : curl_easy_strerror(result);
        while (!mError.empty() && (mError.back() == '\n' || mError.back() == '\r')) mError.pop_back();
        // A transfer the script cancelled is no failure to report.
        const bool cancelled = result == CURLE_ABORTED_BY_CALLBACK && mCancel.load(std::memory_order_acquire);
        const char* url = nullptr;
        if (mHandle) curl_easy_getinfo(mHandle, CURLINFO_EFFECTIVE_URL, &url);
        if (!cancelled)
            HTTP_TASK_LOG("HTTP task: the transfer of %s failed: %s (response code %ld)\n", url ? url : "(no URL)",
                          mError.c_str(), code);
    }
    // If 100 bytes were announced and 40 arrived, the cursor stands at 40 and the body is cut to
    // that.
    if (mSink == &mByteStream) {
        // Only what arrived: no zero bytes stand in for a body never sent.
        mBody.resize(mByteStream.GetCursor());
        mByteStream.Clear();
    } else if (mSink == &mMemStream) {
        const uint64_t n = mMemStream.GetLength();
        mBody.resize(n);
        if (n) {
            // Writing left the cursor at the end, so reading has to start over from 0.
            mMemStream.SetCursor(0);
            mMemStream.ReadBytes(mBody.data(), n);
        }
    }
    mMemStream.Clear();
    mSink = nullptr;
    // Comes last, so that the callback finds the body, response code and error text complete.
    RUDOHttpTaskBase::Finish();
}

// The new handle has the defaults of AffirmHandle, so URL, verb, body and cookie files must be set
// again; the request headers are kept.
void RUDOHttpTaskCurl::Reset() {
    Clear();
    AffirmHandle();
}

void RUDOHttpTaskCurl::Clear() {
    // The manager has to let go of the task while mHandle is still valid: libcurl wants a handle
    // out of its multi handle before it is cleaned up.
    if (RUDOUrlMgrCurl* manager = RUDOUrlMgrCurl::Get()) manager->RemoveHandle(this);
    mInFlight = false;
    mBusy = false;
    mRequestBody.clear();
    mMemStream.Clear();
    mByteStream.Clear();
    mBody.clear();
    mResponseHeaders.clear();
    mResponseCode = 0;
    mError.clear();
    mResult = CURLE_OK;
    mSink = nullptr;
    if (mHandle) curl_easy_cleanup(mHandle);
    mHandle = nullptr;
    // Freed after the handle, which held the list's address; a null list is allowed here.
    curl_slist_free_all(mHeaderList);
    mHeaderList = nullptr;
}
