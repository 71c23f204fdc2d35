// JBXmlReader: a streaming XML reader over any JBStream. Each Step parses
// just far enough to report the next element event, reading the stream 512
// bytes at a time, so memory stays proportional to the nesting depth.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class JBStream;
struct XML_ParserStruct;

struct JBXmlElement {
    std::string name;
    std::string text;  // gathered only while the element has no child element
    uint32_t depth = 0;
    uint32_t childCount = 0;
    std::map<std::string, std::string> attributes;  // byte order of the names

    bool HasAttribute(const char* name) const { return attributes.count(name) != 0; }
    const std::string& GetAttribute(const char* name) const;
};

class JBXmlReader {
public:
    enum Event : uint32_t { DONE = 0, ELEMENT = 1, ELEMENT_BEGIN = 2, ELEMENT_END = 3, XML_ERROR = 4, PARSING = 5 };
    static constexpr uint32_t kBufferSize = 512;

    JBXmlReader() = default;
    ~JBXmlReader() { Reset(); }
    JBXmlReader(const JBXmlReader&) = delete;
    JBXmlReader& operator=(const JBXmlReader&) = delete;

    void SetStream(JBStream* stream);
    // Parses to the next event; the element of that event, or null.
    const JBXmlElement* Step();
    void Reset();

    uint32_t GetEvent() const { return mEvent; }
    const JBXmlElement* GetElement() const;
    // Expat's text for its current error, or null when there is none.
    const char* GetErrorString() const;
    uint64_t GetLineNumber() const;

private:
    static void OnElementBegin(void* user, const char* name, const char** attributes);
    static void OnElementEnd(void* user, const char* name);
    static void OnCharacterData(void* user, const char* bytes, int length);
    void PushElement(const char* name);
    void PopElement();
    void ReadChunk();

    XML_ParserStruct* mParser = nullptr;
    JBStream* mSource = nullptr;
    char mBuffer[kBufferSize];
    uint32_t mValid = 0;
    bool mFinalGiven = false;  // Expat was told the input is complete
    std::vector<JBXmlElement*> mOpen;
    JBXmlElement* mCompleted = nullptr;
    bool mSuspendedThisCall = false;
    uint32_t mEvent = DONE;
};
