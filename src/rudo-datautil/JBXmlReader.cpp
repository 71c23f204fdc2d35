/*
 * Turns Expat's callbacks into a pull interface: the handlers record an event and suspend the
 * parser, and Step returns to its caller until the next call resumes it. SetStream must come first
 * and reads one chunk ahead, which Step parses before it reads another. Open elements sit on a
 * stack, and a closed one moves to mCompleted; the reader owns both, but not the stream.
 */
#include "rudo-datautil/JBXmlReader.h"

#include <expat.h>

#include "jb-stream/JBStream.h"

const std::string& JBXmlElement::GetAttribute(const char* name) const {
    // A static string, so the returned reference outlives the call. A missing attribute and an
    // empty one look alike here; HasAttribute tells them apart.
    static const std::string kEmpty;
    auto it = attributes.find(name);
    return it == attributes.end() ? kEmpty : it->second;
}

// Frees every element still held, so pointers from Step or GetElement end here.
void JBXmlReader::Reset() {
    if (mParser) XML_ParserFree(mParser);
    mParser = nullptr;
    mSource = nullptr;
    mValid = 0;
    mFinalGiven = false;
    for (JBXmlElement* e : mOpen) delete e;
    mOpen.clear();
    delete mCompleted;
    mCompleted = nullptr;
    mEvent = DONE;
}

void JBXmlReader::ReadChunk() {
    mValid = 0;
    if (!mSource) return;
    JBStreamResult r = mSource->ReadBytes(mBuffer, kBufferSize);
    mValid = static_cast<uint32_t>(r.size > kBufferSize ? kBufferSize : r.size);
}

void JBXmlReader::SetStream(JBStream* stream) {
    Reset();
    if (!stream) return;
    mSource = stream;
    mParser = XML_ParserCreate(nullptr);
    if (!mParser) return;
    XML_SetUserData(mParser, this);
    XML_SetElementHandler(mParser, &JBXmlReader::OnElementBegin, &JBXmlReader::OnElementEnd);
    XML_SetCharacterDataHandler(mParser, &JBXmlReader::OnCharacterData);
    ReadChunk();
}

const JBXmlElement* JBXmlReader::Step() {
    for (;;) {
        mSuspendedThisCall = false;
        mEvent = PARSING;
        if (!mParser) {
            mEvent = XML_ERROR;
            delete mCompleted;
            mCompleted = nullptr;
            return nullptr;
        }
        XML_ParsingStatus status;
        XML_GetParsingStatus(mParser, &status);
        XML_Status result;
        if (status.parsing == XML_SUSPENDED) {
            result = XML_ResumeParser(mParser);
        } else {
            // A chunk short of 512 bytes counts as the last: 600 bytes go in as 512, not final,
            // then 88, final.
            const bool final = mValid < kBufferSize;
            if (final) mFinalGiven = true;
            result = XML_Parse(mParser, mBuffer, static_cast<int>(mValid), final ? 1 : 0);
        }
        if (result == XML_STATUS_ERROR) {
            mEvent = XML_ERROR;
            delete mCompleted;
            mCompleted = nullptr;
            return nullptr;
        }
        if (result == XML_STATUS_SUSPENDED) return const_cast<JBXmlElement*>(GetElement());
        // The chunk is consumed: the next one, or the end.
        ReadChunk();
        if (mValid == 0) {
            if (!mFinalGiven) {
                // The input ended on a chunk boundary: one final call with no
                // data still lets Expat report an unfinished document.
                continue;
            }
            mEvent = DONE;
            delete mCompleted;
            mCompleted = nullptr;
            return nullptr;
        }
    }
}

const JBXmlElement* JBXmlReader::GetElement() const {
    switch (mEvent) {
        case ELEMENT:
        case ELEMENT_END: return mCompleted;
        case ELEMENT_BEGIN: return mOpen.empty() ? nullptr : mOpen.back();
        default: return nullptr;
    }
}

const char* JBXmlReader::GetErrorString() const {
    XML_Error code = mParser ? XML_GetErrorCode(mParser) : XML_ERROR_INVALID_ARGUMENT;
    if (code == XML_ERROR_NONE) return nullptr;
    return XML_ErrorString(code);
}

uint64_t JBXmlReader::GetLineNumber() const { return mParser ? XML_GetCurrentLineNumber(mParser) : 0; }

void JBXmlReader::PushElement(const char* name) {
    if (!mOpen.empty()) {
        mOpen.back()->childCount++;
        // Text before a first child is dropped, and childCount then keeps later text out:
        // <a>hi<b/>yo</a> ends with empty text for a.
        mOpen.back()->text.clear();
    }
    JBXmlElement* e = new JBXmlElement;
    e->name = name;
    mOpen.push_back(e);
    e->depth = static_cast<uint32_t>(mOpen.size());
}

void JBXmlReader::PopElement() {
    if (mOpen.empty()) return;
    // An element stays valid after its end event only until another one closes or parsing ends.
    delete mCompleted;
    mCompleted = mOpen.back();
    mOpen.pop_back();
}

void JBXmlReader::OnElementBegin(void* user, const char* name, const char** attributes) {
    JBXmlReader* self = static_cast<JBXmlReader*>(user);
    self->PushElement(name);
    JBXmlElement* e = self->mOpen.back();
    for (const char** a = attributes; a && a[0]; a += 2) e->attributes[a[0]] = a[1] ? a[1] : "";
    self->mEvent = ELEMENT_BEGIN;
    // XML_TRUE makes the stop resumable, so the next Step goes on from here.
    XML_StopParser(self->mParser, XML_TRUE);
    self->mSuspendedThisCall = true;
}

void JBXmlReader::OnElementEnd(void* user, const char*) {
    JBXmlReader* self = static_cast<JBXmlReader*>(user);
    self->PopElement();
    // For <a/> Expat still calls the end handler after the begin handler has suspended it. The two
    // merge into one ELEMENT event, and a second stop, which Expat would reject, is avoided.
    // <a></a> gives ELEMENT_BEGIN, then ELEMENT_END.
    if (self->mSuspendedThisCall) {
        self->mEvent = ELEMENT;
        return;
    }
    self->mEvent = ELEMENT_END;
    XML_StopParser(self->mParser, XML_TRUE);
    self->mSuspendedThisCall = true;
}

void JBXmlReader::OnCharacterData(void* user, const char* bytes, int length) {
    JBXmlReader* self = static_cast<JBXmlReader*>(user);
    if (self->mOpen.empty() || self->mOpen.back()->childCount != 0) return;
    // Expat may deliver one run of text in several calls, so each piece is appended.
    self->mOpen.back()->text.append(bytes, static_cast<size_t>(length));
}
