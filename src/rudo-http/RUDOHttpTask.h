// RUDOHttpTaskBase, RUDOHttpTaskCurl: one HTTP request made by a script.
//
// A script makes a task ("RUDOHttpTaskCurl.new()"), sets URL, verb, headers,
// body and options and performs it: synchronously (the call returns when the
// transfer has ended) or asynchronously (the transfer runs on the URL
// manager's worker, RUDOUrlMgrCurl.h, and the completion function runs on
// the update thread in a later step). The completion function is called as
// function(task, responseCode); after it the task holds the status, the
// response headers and the body. A transfer that failed (no connection, a
// refused certificate, a timeout, an error status with fail-on-error) keeps
// the response code it had (0 when no answer came) and is logged with
// libcurl's text for the reason, which getError gives the script (nil
// after a transfer that did not fail).
//
// Each perform starts from a clean response: the header list is built anew,
// the body, response headers and response code are emptied and the cancel
// flag is cleared, so a task can be performed again and again.
//
// The body sink: a stream set by the script receives the body; otherwise a
// response that announces its length in the lower-case header form is
// written straight into a body array of that size (capped, see
// kPresizeLimit), anything else is collected in a memory stream. The body is
// always what arrived: a pre-sized array is cut to the bytes received, so a
// HEAD answer or an aborted transfer never shows bytes that were not sent.
//
// Threads: Lua methods and Finish run on the update thread. While a task is
// in flight (inside the URL manager) its handlers run on the worker and the
// task's transfer state belongs to that transfer: performs and setters that
// touch the handle are refused (logged) until the task has finished.
//
// Script face: RUDOHttpTaskLua.cpp.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "jb-stream/JBByteStream.h"
#include "jb-stream/JBMemStream.h"
#include "rudo-data/RUDOStream.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-lua/object/RUDOLuaObject.h"
#include "rudo-lua/object/RUDOLuaSharedPtr.h"

typedef void CURL;
struct curl_slist;
class TiXmlDocument;

class RUDOHttpTaskBase : public virtual RUDOLuaObject {
public:
    RUDO_LUA_FACE_BASE(RUDOHttpTaskBase)

    enum : uint32_t { HTTP_GET = 0, HTTP_HEAD = 1, HTTP_POST = 2, HTTP_PUT = 3, HTTP_DELETE = 4 };
    static constexpr uint32_t kDefaultTimeout = 15;
    static const char* const kDefaultUserAgent;

    RUDOHttpTaskBase() { JB_RTTI_INIT(RUDOLuaObject); }
    ~RUDOHttpTaskBase() override;

    // --- virtual operations, in slot order -------------------------------------------
    virtual void Cancel() = 0;
    // Copies at most `size` bytes of the body, from its start.
    virtual void GetData(void* destination, size_t size);
    virtual void PerformAsync() = 0;
    virtual void PerformSync() = 0;
    virtual void Reset() = 0;
    virtual void SetBody(const void* bytes, size_t size) = 0;
    // The cookie file read at the start of a transfer.
    virtual void SetCookieDst(const char* path) = 0;
    // The cookie store written when the handle is cleaned up.
    virtual void SetCookieSrc(const char* path) = 0;
    virtual void SetFailOnError(bool enable) = 0;
    virtual void SetSSLOptions(bool verifyPeer, bool verifyHost, const char* caFile) = 0;
    virtual void SetUrl(const char* url) = 0;
    virtual void SetUserAgent(const char* text) = 0;
    virtual void SetVerb(uint32_t verb) = 0;
    virtual void SetVerbose(bool enable) = 0;

    void SetHeader(const char* name, const char* value);
    void HttpPost(const char* url, const char* userAgent, const void* bytes, size_t size, bool verbose);
    // A GET of `url`, any body a POST left dropped.
    void HttpGet(const char* url, const char* userAgent, bool verbose);
    // The response body parsed as XML into `document` (what cannot be
    // parsed leaves it without a root); false, nothing parsed, without a body.
    bool ParseBodyXml(TiXmlDocument& document) const;
    // busy = false, then the completion function (task, response code).
    virtual void Finish();

    // The self reference that keeps a task whose transfer runs alive.
    void RetainSelf();
    void ReleaseSelf();
    bool HoldsSelf() const { return !mSelfRef.IsEmpty(); }

    const std::string* FindResponseHeader(const std::string& name) const;

    // --- fields ------------------------------------------------------------------------
    std::map<std::string, std::string> mRequestHeaders;
    std::vector<uint8_t> mBody;
    uint32_t mFollowRedirects = 0;
    std::atomic<float> mProgress{0.0f};
    int32_t mResponseCode = 0;
    // Why the last transfer failed (libcurl's text); empty when it did not.
    std::string mError;
    std::map<std::string, std::string> mResponseHeaders;
    uint32_t mTimeout = kDefaultTimeout;
    RUDOLuaSharedPtr<RUDOStream> mStream;
    RUDOLuaOwnedRef mCallback;
    RUDOLuaStrongRef mSelfRef;
    bool mBusy = false;
};

class RUDOHttpTaskCurl : public RUDOHttpTaskBase {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOHttpTaskCurl)

    static constexpr uint32_t kConnectTimeout = 10;
    // The largest announced length the body array is sized to in advance; a
    // larger (or lying) length is collected as the bytes arrive instead.
    static constexpr uint64_t kPresizeLimit = 16u << 20;

    RUDOHttpTaskCurl();
    ~RUDOHttpTaskCurl() override;

    void Cancel() override;
    void PerformAsync() override;
    void PerformSync() override;
    void Reset() override;
    void SetBody(const void* bytes, size_t size) override;
    void SetCookieDst(const char* path) override;
    void SetCookieSrc(const char* path) override;
    void SetFailOnError(bool enable) override;
    void SetSSLOptions(bool verifyPeer, bool verifyHost, const char* caFile) override;
    void SetUrl(const char* url) override;
    void SetUserAgent(const char* text) override;
    void SetVerb(uint32_t verb) override;
    void SetVerbose(bool enable) override;
    void Finish() override;
    // The outcome of the transfer that ended (a CURLcode), before Finish.
    void SetTransferResult(int result) { mResult = result; }

    // A GET sends no body: forgets a body set for an earlier POST.
    void DropBody();

    CURL* GetHandle() const { return mHandle; }
    // True from AddHandle until the URL manager collects or removes the task.
    bool IsInFlight() const { return mInFlight; }
    void SetInFlight(bool inFlight) { mInFlight = inFlight; }
    // Logs and answers true when the task's transfer is in flight.
    bool RefuseInFlight(const char* what) const;

    // libcurl's handlers (the data pointer is the task).
    static size_t HandleHeader(char* line, size_t size, size_t count, void* task);
    static size_t HandleWrite(char* bytes, size_t size, size_t count, void* task);
    static int HandleProgress(void* task, int64_t downloadTotal, int64_t downloadNow, int64_t uploadTotal,
                              int64_t uploadNow);

private:
    void AffirmHandle();
    void Prepare();
    void Clear();
    // Moves whatever the pre-sized body holds into the memory stream, which
    // becomes the sink.
    void SpillToMemory();
    JBStream* DefaultSink();

    CURL* mHandle = nullptr;
    curl_slist* mHeaderList = nullptr;
    std::atomic<uint8_t> mCancel{0};
    std::vector<uint8_t> mRequestBody;
    JBMemStream mMemStream;
    JBByteStream mByteStream;
    JBStream* mSink = nullptr;
    bool mInFlight = false;
    int mResult = 0;
    char mErrorText[256] = {};  // libcurl's error buffer (CURL_ERROR_SIZE)
};
