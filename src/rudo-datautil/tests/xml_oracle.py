"""Expected results of the XML parser, from Python's own XML modules.

  xml_oracle.py tree FILE...    the table tree of each document, built with
                                ElementTree, one canonical line per file
  xml_oracle.py events FILE...  the streaming events of each document,
                                recorded with pyexpat, a block per file

The canonical text is the one the tests' Lua dump writes: tables with keys
sorted as strings, strings quoted as Lua's %q quotes them.
"""
import sys
import xml.etree.ElementTree as ET
import xml.parsers.expat as expat


def q(s):
    return '"' + s.replace('\\', '\\\\').replace('"', '\\"').replace('\n', '\\\n') + '"'


def table(d):
    """d: dict of key -> already canonical text."""
    return '{' + ','.join('%s=%s' % (k, d[k]) for k in sorted(d)) + '}'


def array(items):
    return table({str(i + 1): v for i, v in enumerate(items)})


def condensed(text):
    # The whole-document parser condenses white space: runs become one
    # space, leading and trailing white space goes, and a text of white
    # space alone is no text node at all.
    return ' '.join(text.split()) if text is not None else ''


def tree(e):
    d = {'type': q(e.tag)}
    if e.attrib:
        d['attributes'] = table({k: q(v) for k, v in e.attrib.items()})
    kids = [c for c in e if isinstance(c.tag, str)]
    if kids:
        names = sorted({c.tag for c in kids}, key=lambda s: s.encode())
        d['children'] = table({n: array([tree(c) for c in kids if c.tag == n]) for n in names})
    # e.text is the text before the first child node (a comment counts as a
    # node because the tree builder keeps comments).
    value = condensed(e.text)
    if value:
        d['value'] = q(value)
    return table(d)


def tree_of(path):
    data = open(path, 'rb').read()
    parser = ET.XMLParser(target=ET.TreeBuilder(insert_comments=True, insert_pis=True))
    parser.feed(data)
    return tree(parser.close())


def empty_tag(data, pos):
    # Whether the start tag at pos closes itself: "/>" ends it, quoted
    # attribute values skipped.
    quote = None
    for i in range(pos + 1, len(data)):
        c = data[i:i + 1]
        if quote:
            if c == quote:
                quote = None
        elif c in (b'"', b"'"):
            quote = c
        elif c == b'>':
            return data[i - 1:i] == b'/'
    return False


def events_of(path):
    data = open(path, 'rb').read()
    p = expat.ParserCreate()
    out, stack = [], []

    def attrs(a):
        return table({k: q(v) for k, v in a.items()})

    def start(name, a):
        if stack:
            stack[-1]['children'] += 1
            stack[-1]['text'] = ''
        stack.append({'name': name, 'attrs': dict(a), 'text': '', 'children': 0,
                      'empty': empty_tag(data, p.CurrentByteIndex)})
        out.append(['B', name, attrs(a)])

    def end(name):
        e = stack.pop()
        if e['empty']:
            out[-1] = ['L', name, attrs(e['attrs'])]
        else:
            out.append(['E', name, attrs(e['attrs']), q(e['text'])])

    def chars(data):
        if stack and stack[-1]['children'] == 0:
            stack[-1]['text'] += data

    p.StartElementHandler = start
    p.EndElementHandler = end
    p.CharacterDataHandler = chars
    try:
        p.Parse(data, True)
        out.append(['DONE'])
    except expat.ExpatError as err:
        out.append(['ERR', q(expat.errors.messages[err.code]), str(err.lineno)])
    return '\n'.join(' '.join(e) for e in out)


if __name__ == '__main__':
    mode, files = sys.argv[1], sys.argv[2:]
    for f in files:
        print(tree_of(f) if mode == 'tree' else events_of(f))
        if mode == 'events':
            print('--')
