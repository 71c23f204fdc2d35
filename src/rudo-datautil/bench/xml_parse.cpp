// The streaming XML reader over a 10 MB document in memory, beside Expat
// driven directly over the same bytes with handlers that do the same
// bookkeeping (element and attribute counts, text gathered), and their
// ratio (reference time / engine time: 1.00 = as fast).
//
//   rudo-datautil_xml_parse [MB=10] [runs=5]
//   (JB_BENCH_SMOKE set: defaults 0.2 MB, 1 run, a run check only)
#include <expat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "BenchRuntime.h"
#include "jb-stream/JBByteStream.h"
#include "rudo-datautil/JBXmlReader.h"
#include "testing/JBBenchTiming.h"

namespace {

// Builds a synthetic world of entities, parses it whole with the streaming reader and with Expat,
// and prints both speeds once the element and attribute counts agree. The reader is pulled event
// by event in a loop, while Expat pushes into the three handlers, which share one ExpatState
// through the user pointer. Each run starts from fresh counts and stores its totals in main's
// variables at the end.
std::string MakeDocument(double mb) {
    std::string doc = "<?xml version=\"1.0\"?>\n<world>\n";
    // The size is tested before each append, so the body passes the wanted size by less than one
    // entity. An entity adds six elements and four attributes.
    for (int i = 0; doc.size() < mb * 1e6; ++i) {
        doc += "  <entity id=\"" + std::to_string(i) + "\" kind=\"k" + std::to_string(i % 13) +
               "\"><pos x=\"1.5\" y=\"-2\"/><name>entity number " + std::to_string(i) +
               " &amp; friends</name><tags><tag>a</tag><tag>b</tag></tags></entity>\n";
    }
    return doc + "</world>\n";
}

struct Counts {
    uint64_t elements = 0, attributes = 0, text = 0;
};

struct ExpatState {
    Counts counts;
    std::string text;
    int depthSinceChild = 0;
};

void XmlBenchStart(void* user, const char*, const char** attrs) {
    ExpatState* s = static_cast<ExpatState*>(user);
    s->counts.elements++;
    // Expat passes names and values alternately, ended by a null pointer, so a step of two counts
    // one attribute.
    for (const char** a = attrs; *a; a += 2) s->counts.attributes++;
    // Text before a child is dropped here, so an element's count covers just what follows its last
    // child: in the tags element, "a" and "b" count one each and the parent adds nothing.
    s->text.clear();
}
void XmlBenchEnd(void* user, const char*) {
    ExpatState* s = static_cast<ExpatState*>(user);
    s->counts.text += s->text.size();
    s->text.clear();
}
// Expat may deliver one run of text in several calls, for instance around the &amp; entity, so the
// pieces are appended.
void XmlBenchChars(void* user, const char* b, int n) { static_cast<ExpatState*>(user)->text.append(b, n); }

}  // namespace

int main(int argc, char** argv) {
    const bool smoke = dubench::Smoke();
    const double mb = argc > 1 ? std::atof(argv[1]) : smoke ? 0.2 : 10;
    const int runs = argc > 2 ? std::atoi(argv[2]) : smoke ? 1 : 5;
    const std::string doc = MakeDocument(mb);

    Counts engine, reference;
    auto runEngine = [&] {
        JBByteStream stream(static_cast<const void*>(doc.data()), doc.size(), doc.size());
        JBXmlReader reader;
        reader.SetStream(&stream);
        Counts c;
        for (;;) {
            const JBXmlElement* e = reader.Step();
            const uint32_t ev = reader.GetEvent();
            // An ELEMENT event stands for begin and end together, so it is counted here and its
            // text is added below as well.
            if (ev == JBXmlReader::ELEMENT_BEGIN || ev == JBXmlReader::ELEMENT) {
                c.elements++;
                c.attributes += e->attributes.size();
            }
            if (ev == JBXmlReader::ELEMENT_END || ev == JBXmlReader::ELEMENT) c.text += e->text.size();
            if (ev == JBXmlReader::DONE || ev == JBXmlReader::XML_ERROR) break;
        }
        engine = c;
    };
    auto runExpat = [&] {
        XML_Parser p = XML_ParserCreate(nullptr);
        ExpatState s;
        XML_SetUserData(p, &s);
        XML_SetElementHandler(p, XmlBenchStart, XmlBenchEnd);
        XML_SetCharacterDataHandler(p, XmlBenchChars);
        // The final 1 tells Expat that this buffer is the whole document.
        XML_Parse(p, doc.data(), static_cast<int>(doc.size()), 1);
        XML_ParserFree(p);
        reference = s.counts;
    };
    double te, tr;
    jbbench::BestPair(runs, runEngine, runExpat, &te, &tr);
    // Speeds mean little unless both sides saw the same document, so a mismatch ends the run
    // before any figure is printed.
    if (engine.elements != reference.elements || engine.attributes != reference.attributes) {
        std::fprintf(stderr, "the two parsers disagree: %llu/%llu elements\n", (unsigned long long)engine.elements,
                     (unsigned long long)reference.elements);
        return 1;
    }
    const double size = doc.size() / 1e6;
    std::printf("document: %.2f MB, %llu elements, %llu attributes\n", size, (unsigned long long)engine.elements,
                (unsigned long long)engine.attributes);
    std::printf("streaming reader %8.1f MB/s   Expat directly %8.1f MB/s   ratio %.2f\n", size / te, size / tr,
                tr / te);
    return 0;
}
