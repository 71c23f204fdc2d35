// The XML parser: table trees against Python's ElementTree, streaming
// events against a pyexpat recorder (with texts and elements spread over the
// 512-byte chunks), the error answers, files inside a zip mount, and
// documents nested far deeper than any real one.
#include <sstream>

#include "DataUtilTestSupport.h"
#include "jb-vfs/JBFileSys.h"

namespace {

// Each document is written to a file for a Python script and set as a global for the Lua side, and
// the two descriptions are compared as text. WriteDocs and OracleLines serve the Python side;
// StreamEvents steps the reader through a document and writes its events in the same notation.
class XmlTest : public DataUtilTest {
protected:
    // Passing the length keeps multi-byte text and quotes as they are, and an empty document
    // arrives as an empty string rather than nil.
    void SetGlobal(const char* name, const std::string& value) {
        lua_pushlstring(L, value.data(), value.size());
        lua_setglobal(L, name);
    }
    // One file per document, for the oracle.
    std::vector<std::string> WriteDocs(const std::vector<std::string>& docs, const char* stem) {
        std::vector<std::string> files;
        // The files are numbered in the order of docs and returned in that order, so the oracle's
        // answers can be matched by position.
        for (size_t i = 0; i < docs.size(); ++i) {
            files.push_back(dir.file(std::string(stem) + std::to_string(i) + ".xml"));
            EXPECT_TRUE(jbtest::WriteFileText(files.back(), docs[i]));
        }
        return files;
    }
    // The mode selects what the script prints, tree or events. A failed run is recorded without
    // stopping, so callers assert the number of answers first.
    std::vector<std::string> OracleLines(const char* mode, const std::vector<std::string>& files) {
        std::vector<std::string> args = {mode};
        args.insert(args.end(), files.begin(), files.end());
        std::string out;
        EXPECT_EQ(jbtest::RunPython(std::string(JB_TEST_DIR) + "/xml_oracle.py", args, &out), 0);
        std::vector<std::string> lines;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // The events of streaming `doc` from a memory stream, in the oracle's form.
    std::string StreamEvents(const std::string& doc) {
        // The stream is rewound after writing, or the parser would start at its end. Attribute
        // names are sorted because pairs has no fixed order. E lines ask for the attributes again,
        // so the reader must still know them after the children have gone by. The bounded loop
        // ends the script even if the reader never reports DONE or an error.
        SetGlobal("doc", doc);
        return String(R"(
local function attrs(p)
  local t = p:getElementAttributes()
  local keys = {}
  for k in pairs(t) do keys[#keys + 1] = k end
  table.sort(keys)
  local parts = {}
  for _, k in ipairs(keys) do parts[#parts + 1] = k .. "=" .. string.format("%q", t[k]) end
  return "{" .. table.concat(parts, ",") .. "}"
end
local m = RUDOMemStream.new(); m:write(doc); m:seek(0)
local p = RUDOXmlParser.new(); p:setStream(m)
local out = {}
for guard = 1, 100000 do
  local e = p:step()
  if e == RUDOXmlParser.ELEMENT_BEGIN then
    assert(p:getElementText() == nil)
    out[#out + 1] = "B " .. p:getElementName() .. " " .. attrs(p)
  elseif e == RUDOXmlParser.ELEMENT then
    out[#out + 1] = "L " .. p:getElementName() .. " " .. attrs(p)
  elseif e == RUDOXmlParser.ELEMENT_END then
    out[#out + 1] = "E " .. p:getElementName() .. " " .. attrs(p) .. " " .. string.format("%q", p:getElementText() or "")
  elseif e == RUDOXmlParser.DONE then
    out[#out + 1] = "DONE"; break
  else
    out[#out + 1] = "ERR " .. string.format("%q", p:getErrorString() or "") .. " " .. p:getLineNumber(); break
  end
end
return table.concat(out, "\n"))");
    }
};

TEST_F(XmlTest, TableTreesMatchElementTree) {
    JBTEST_REQUIRE_PYTHON("xml.etree.ElementTree");
    // The fourth document has names that differ by case or share a beginning, such as b, B, a, ab
    // and a_. Children are grouped by name, so each must stay a group of its own, with the two a
    // elements together.
    const std::vector<std::string> docs = {
        // The first child node of a decides: an element, so no value.
        R"(<a x="1"><b>t</b><c/><b/>trailing</a>)",
        R"(<a><!-- c -->text<b/></a>)",
        R"(<a><![CDATA[<raw> & stuff]]></a>)",
        R"(<r><b/><a/><B/><ab/><a n="2"/><a_/><Z/></r>)",
        R"(<r one="1" two="&lt;2&gt;" three="x y"><v>a &amp; b &#x41;</v></r>)",
        R"(<r>lead<c>inner</c>after<c>two</c></r>)",
        "<?xml version=\"1.0\"?>\n<!-- top -->\n<root>\n  <item id=\"1\">  spaced   text  </item>\n"
        "  <item id=\"2\"/>\n  <list><x>1</x><x>2</x><x>3</x></list>\n</root>\n",
        "<r><n>h\xc3\xa9llo w\xc3\xb6rld</n><?pi data?></r>",
        R"(<r><p><?pi first?>then text</p></r>)",
    };
    const std::vector<std::string> want = OracleLines("tree", WriteDocs(docs, "tree"));
    // Needed before want[i] is read; it relies on the oracle printing one line per tree.
    ASSERT_EQ(want.size(), docs.size());
    for (size_t i = 0; i < docs.size(); ++i) {
        SetGlobal("doc", docs[i]);
        EXPECT_EQ(String("return dump(RUDOXmlParser.parseString(doc))"), want[i]) << docs[i];
    }
}

// Documents with an internal DTD subset (as real catalogue files carry)
// parse as ElementTree parses them; a "]" or ">" inside the subset's quoted
// values and comments does not end it early.
TEST_F(XmlTest, InternalSubsetsAreSkipped) {
    JBTEST_REQUIRE_PYTHON("xml.etree.ElementTree");
    // The second document names an external r.dtd that the test does not create, so it must parse
    // without that file.
    const std::vector<std::string> docs = {
        "<!DOCTYPE a [\n  <!ELEMENT a ANY>\n  <!ENTITY e \"text\">\n]>\n<a x=\"1\"><b/></a>",
        "<?xml version=\"1.0\"?>\n<!DOCTYPE r SYSTEM \"r.dtd\" [\n<!ATTLIST r v CDATA \"]>\">\n"
        "<!-- ]> in a comment -->\n<!ENTITY q '>]'>\n]>\n<r v=\"2\"><s>t</s><s/></r>\n",
        "<!DOCTYPE r [ ]><r/>",
    };
    const std::vector<std::string> want = OracleLines("tree", WriteDocs(docs, "subset"));
    ASSERT_EQ(want.size(), docs.size());
    for (size_t i = 0; i < docs.size(); ++i) {
        SetGlobal("doc", docs[i]);
        EXPECT_EQ(String("return dump(RUDOXmlParser.parseString(doc))"), want[i]) << docs[i];
    }
    // An entity the subset declares stays as written, and the log says so.
    SetGlobal("doc", "<!DOCTYPE a [<!ENTITY e \"text\"><!ENTITY % p \"x\">]><a v='&e;&amp;'>x &e; y &lt;</a>");
    std::string value;
    // Two results are needed from one run: the lambda stores the script's value, while the printed
    // log is what Stdout returns.
    const std::string out = Stdout(
        [&] { value = String("local t = RUDOXmlParser.parseString(doc); return t.value .. '|' .. t.attributes.v"); });
    // The built-in entities are still replaced, &lt; by < and &amp; by &, while &e; stays in the
    // text and in the attribute alike.
    EXPECT_EQ(value, "x &e; y <|&e;&");
    EXPECT_NE(out.find("are not expanded"), std::string::npos) << out;
}

// A document that cannot be parsed gives nil and the parser's reason with
// its line; a start tag with more attributes than the limit is refused (the
// parser's cost grows with the square of an element's attributes), one at
// the limit parses whole.
TEST_F(XmlTest, FailuresAndAttributeFloodsGiveNilAndSayWhy) {
    auto flood = [](int n) {
        std::string doc = "<r>\n<a";
        for (int i = 0; i < n; ++i) doc += " k" + std::to_string(i) + "='v'";
        return doc + "/></r>";
    };
    // printed is a part of the message that must appear, so the rows do not depend on the whole
    // wording of the parser's reason.
    const struct {
        std::string doc;
        const char* printed;
    } cases[] = {
        {"<a><b></a>", "XML parse error: "},
        {"<a>\n<b></a>", "(line 2, column "},
        {"just text", "XML parse error: "},
        {"<!-- only a comment -->", "XML document without an element\n"},
        {flood(1025), "XML start tag <a> on line 2 has 1025 attributes, more than the 1024 allowed\n"},
    };
    for (const auto& c : cases) {
        SetGlobal("doc", c.doc);
        std::string result;
        const std::string out = Stdout([&] { result = String("return tostring(RUDOXmlParser.parseString(doc))"); });
        // tostring raises an error when it is given no argument, so getting nil here also shows
        // that the call returned a value.
        EXPECT_EQ(result, "nil") << c.doc.substr(0, 40);
        EXPECT_NE(out.find(c.printed), std::string::npos) << c.doc.substr(0, 40) << " printed " << out;
    }
    // Exactly at the limit. Counting the attributes in the finished tree shows that none was
    // dropped on the way.
    SetGlobal("doc", flood(1024));
    EXPECT_EQ(Number("local n = 0; for _ in pairs(RUDOXmlParser.parseString(doc).children.a[1].attributes) do "
                     "n = n + 1 end; return n"),
              1024);
}

TEST_F(XmlTest, DocumentsWithoutAnElementGiveNil) {
    // The count must be 1, an explicit nil. A missing file or an argument of the wrong type
    // returns no value at all, as the test of parseFile checks.
    for (const char* doc : {"", "just text", "<!-- only a comment -->", "<?xml version=\"1.0\"?>"}) {
        SetGlobal("doc", doc);
        EXPECT_EQ(String("local n = select('#', RUDOXmlParser.parseString(doc)); "
                         "return n .. ' ' .. tostring(RUDOXmlParser.parseString(doc))"),
                  "1 nil")
            << doc;
    }
}

TEST_F(XmlTest, StreamingEventsMatchAPyexpatRecorder) {
    JBTEST_REQUIRE_PYTHON("xml.parsers.expat");
    // About 2590 bytes in one element, so its text runs over five chunk borders and has to be
    // joined again without loss.
    std::string longText;
    for (int i = 0; i < 300; ++i)
        longText += "w\xc3\xa9rd" + std::to_string(i) + " ";  // multi-byte characters across chunks
    std::string many = "<list>\n";
    // The remainders mix the shapes: item 1 has text only, 3 is empty, 5 has text and a child, 15
    // a child only. At 120 items the tags themselves also fall across chunk borders.
    for (int i = 0; i < 120; ++i)
        many += "  <item id=\"" + std::to_string(i) + "\" kind=\"k" + std::to_string(i % 7) + "\">" +
                (i % 3 ? "v" + std::to_string(i) : "") + (i % 5 == 0 ? "<sub/>" : "") + "</item>\n";
    many += "</list>\n";
    // The last six are broken or cut short. For them the events before the error, the error text
    // and the line number must all agree.
    const std::vector<std::string> docs = {
        R"(<r><a k="v"/><b>hi</b></r>)",
        "<r><t>" + longText + "</t><u b='2' a='1'>tail</u></r>",
        many,
        "<a></a>",
        "<a/>",
        "<r>text<c/>more</r>",
        "<?xml version=\"1.0\"?>\n<!DOCTYPE r>\n<!-- c -->\n<r><![CDATA[x < y]]>&amp;<!-- in -->z</r>",
        "<a><b></a>",
        "<a>&</a>",
        "",
        "<a>",
        "<a>\n<b>\n</c>",
        "<r/>trailing junk",
    };
    const std::vector<std::string> lines = OracleLines("events", WriteDocs(docs, "events"));
    // Starts with one empty entry that collects the first document's lines.
    std::vector<std::string> want(1);
    for (const std::string& line : lines) {
        // A line of two dashes closes a document and opens an entry for the next one. As the last
        // document is closed too, one empty entry is left over: two documents give three entries
        // until pop_back removes it.
        if (line == "--") {
            want.emplace_back();
        } else {
            // Lines are joined without a final line break, as table.concat does in StreamEvents.
            if (!want.back().empty()) want.back() += "\n";
            want.back() += line;
        }
    }
    want.pop_back();
    ASSERT_EQ(want.size(), docs.size());
    for (size_t i = 0; i < docs.size(); ++i) EXPECT_EQ(StreamEvents(docs[i]), want[i]) << "document " << i;
}

TEST_F(XmlTest, ReaderAnswersWithoutAStreamAfterTheEndAndWhenDetached) {
    EXPECT_EQ(String(R"(
local p = RUDOXmlParser.new()
local out = {}
local function note(tag) out[#out + 1] = tag .. ":" .. p:step() .. ":" .. tostring((p:getErrorString())) .. ":" .. p:getLineNumber() end
note("none")
local m = RUDOMemStream.new(); m:write("<r k='1'><e/></r>"); m:seek(0)
p:setStream(m)
out[#out + 1] = "begin:" .. p:step() .. ":" .. p:getElementName() .. ":" .. tostring((p:getElementAttribute("k")))
  .. ":" .. tostring((p:getElementAttribute("absent"))) .. ":" .. select('#', p:getElementAttributes())
p:step(); p:step()
note("done")
note("after")
p:setStream(nil)
note("detached")
out[#out + 1] = "name:" .. select('#', p:getElementName())
return table.concat(out, " "))"),
              "none:4:invalid argument:0 begin:2:r:1:nil:2 done:0:nil:1 after:4:parsing finished:1 "
              "detached:4:invalid argument:0 name:0");
}

TEST_F(XmlTest, InputEndingOnAChunkBoundaryIsStillChecked) {
    // 512 bytes exactly: complete, and cut short of its end tag.
    std::string body(512 - std::string("<r></r>").size(), 'x');
    const std::string complete = "<r>" + body + "</r>";
    const std::string cut = "<r>" + body + "xxxx";
    ASSERT_EQ(complete.size(), 512u);
    ASSERT_EQ(cut.size(), 512u);
    EXPECT_EQ(StreamEvents(complete), "B r {}\nE r {} \"" + body + "\"\nDONE");
    // With a full last chunk, the end of input shows only at the next read, and the parser must
    // still be told to finish. Without that the missing end tag would go unnoticed. The text does
    // not appear either, as it is reported with the end of its element.
    EXPECT_EQ(StreamEvents(cut), "B r {}\nERR \"no element found\" 1");
}

TEST_F(XmlTest, ParseFileReadsThroughTheVirtualFileSystemAndReportsMissingFiles) {
    JBTEST_REQUIRE_PYTHON("zipfile");
    const std::string zip = dir.file("pack.zip");
    // The document exists only inside the archive, so a parser that opened files directly would
    // not find it below the mount point.
    ASSERT_EQ(
        jbtest::RunPythonCode("import sys, zipfile\n"
                              "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                              "    z.writestr('data/doc.xml', '<cfg v=\"3\"><item>one</item><item>two</item></cfg>')\n",
                              {zip}),
        0);
    const std::string mount = dir.file("mnt");
    ASSERT_TRUE(JBFileSys::MountVirtualDirectory(mount.c_str(), zip.c_str()));
    SetGlobal("path", mount + "/data/doc.xml");
    // The expected tree is written out by hand here. Both items sit in one list under their name,
    // numbered in document order.
    EXPECT_EQ(
        String("return dump(RUDOXmlParser.parseFile(path))"),
        R"({attributes={v="3"},children={item={1={type="item",value="one"},2={type="item",value="two"}}},type="cfg"})");

    // One capture covers both calls, so the log must hold both messages, the missing path and the
    // wrong argument type.
    BeginCapture();
    SetGlobal("missing", dir.file("missing.xml"));
    EXPECT_EQ(Number("return select('#', RUDOXmlParser.parseFile(missing))"), 0);
    EXPECT_EQ(Number("return select('#', RUDOXmlParser.parseString(42))"), 0);
    const std::string log = EndCapture();
    EXPECT_NE(log.find("File not found: " + dir.file("missing.xml")), std::string::npos) << log;
    EXPECT_NE(log.find("Param type mismatch at position 1: expected a 'string' but got a 'number'"), std::string::npos)
        << log;
}

TEST_F(XmlTest, DeepNestingIsRefusedWholeAndStreamedInFull) {
    const int depth = 100000;
    // 700,000 bytes of properly closed elements, so depth alone can be the reason to refuse them.
    std::string doc;
    for (int i = 0; i < depth; ++i) doc += "<d>";
    for (int i = 0; i < depth; ++i) doc += "</d>";
    SetGlobal("doc", doc);
    std::string n;
    const std::string out = Stdout([&] {
        n = String(
            "return tostring(select('#', RUDOXmlParser.parseString(doc))) .. ' ' .. "
            "tostring(RUDOXmlParser.parseString(doc))");
    });
    EXPECT_EQ(n, "1 nil");
    EXPECT_NE(out.find("XML nesting deeper than 1024 levels"), std::string::npos) << out;

    // Nesting the whole-document parser takes, and the streaming reader's
    // memory grows with the depth only.
    std::string ok;
    // Exactly at the limit, to show that 1024 levels are still accepted.
    for (int i = 0; i < 1024; ++i) ok += "<d>";
    for (int i = 0; i < 1024; ++i) ok += "</d>";
    SetGlobal("ok", ok);
    // Goes down through the first child until an element has no children, so n counts the elements
    // on the way.
    EXPECT_EQ(String("local t = RUDOXmlParser.parseString(ok); local n = 0\n"
                     "while t do n = n + 1; t = t.children and t.children.d[1] end; return tostring(n)"),
              "1024");
    // The innermost element may arrive as a single event or as a pair, and counting it on both
    // sides gives 100000 either way. The leading 0 is the value of DONE; an error would also end
    // the loop, but with another number in front.
    EXPECT_EQ(String(R"(
local m = RUDOMemStream.new(); m:write(doc); m:seek(0)
local p = RUDOXmlParser.new(); p:setStream(m)
local b, e = 0, 0
while true do
  local ev = p:step()
  if ev == RUDOXmlParser.ELEMENT_BEGIN then b = b + 1 elseif ev == RUDOXmlParser.ELEMENT_END then e = e + 1
  elseif ev == RUDOXmlParser.ELEMENT then b = b + 1; e = e + 1 else return ev .. " " .. b .. " " .. e end
end)"),
              "0 100000 100000");
}

// The depth is the largest number of start tags open at once, and an element closed in its own tag
// adds nothing: <a/> alone gives 0. Names are not compared, so in <a></b><c> the wrong end tag
// still closes a level and the count goes 1, 0, 1.
TEST(XmlNesting, DepthCountSkipsCommentsSectionsAndQuotedValues) {
    struct Case {
        const char* doc;
        uint32_t depth;
    } const cases[] = {
        {"<a><b/><c><d></d></c></a>", 3},
        {"<a><!-- <b><c><d> --></a>", 1},
        {"<a><![CDATA[<b><c>]]></a>", 1},
        {"<a x='>' y=\"<b>\"><b></b></a>", 2},
        {"<?xml version='1.0'?><!DOCTYPE a><a/>", 0},
        {"<a></b><c>", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RUDOXmlParser::NestingDepth(c.doc, std::strlen(c.doc), 100), c.depth) << c.doc;
}

}  // namespace
