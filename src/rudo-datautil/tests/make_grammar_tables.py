"""Writes compiled grammar table files for the grammar parser's tests, and
the trees the same inputs parse into, both from Lark.

  make_grammar_tables.py NAME OUT.cgt [--corrupt KIND] [--trace INPUTFILE]

The LALR(1) states come from Lark's own analysis of the grammar; the lexer's
DFA is built here from the token definitions (longest match, the first
token listed winning a tie). The file layout is version 1 of the compiled
grammar table format: a UTF-16LE header, then records of a marker byte, an
entry count and typed entries.

With --trace, each line of INPUTFILE (with \\n escapes) is parsed by Lark and
the walk the engine's callbacks must make is printed, one event a line:
  S rule line name / T symbol line text / E rule, then "OK", or "FAIL".

--corrupt KIND spoils the tables on purpose: accepting-initial (the lexer's
start state accepts), rule-target (a reduce names a rule past the end),
edge-target, edge-set, head-symbol, goto-target, truncate.
"""
import struct
import sys

from lark import Lark, Token, Tree

# Token kinds of the table format.
NONTERMINAL, TERMINAL, WHITESPACE, EOF_KIND, COMMENT_START, COMMENT_END, COMMENT_LINE, ERROR = range(8)

DIGITS = '0123456789'
LOWER = 'abcdefghijklmnopqrstuvwxyz'
SPACE = ' \t\r\n'

# Each grammar: Lark rules (with its own terminal definitions for Lark's
# lexer) and the tokens of our DFA: (name, kind, pattern); a pattern is a
# list of (characters, repeat) pieces, repeat meaning one or more.
GRAMMARS = {
    'sums': {
        'lark': r'''
start: sum
sum: sum PLUS term
   | sum PLUSEQ term
   | term
term: NUMBER
PLUS: "+"
PLUSEQ: "+="
NUMBER: /[0-9]+/
%ignore /[ \t\r\n]+/
''',
        'tokens': [
            ('NUMBER', TERMINAL, [(DIGITS, True)]),
            ('PLUS', TERMINAL, [('+', False)]),
            ('PLUSEQ', TERMINAL, [('+', False), ('=', False)]),
            ('WS', WHITESPACE, [(SPACE, True)]),
        ],
    },
    'lists': {
        'lark': r'''
start: list
list: list item
    |
item: NAME opt
opt: BANG
   |
NAME: /[a-z]+/
BANG: "!"
%ignore /[ \t\r\n]+/
''',
        'tokens': [
            ('NAME', TERMINAL, [(LOWER, True)]),
            ('BANG', TERMINAL, [('!', False)]),
            ('WS', WHITESPACE, [(SPACE, True)]),
        ],
    },
    'comments': {
        'lark': r'''
start: stmts
stmts: stmts stmt
     | stmt
stmt: NAME SEMI
NAME: /[a-z]+/
SEMI: ";"
%ignore /[ \t\r\n]+/
%ignore /\/\*(.|\n)*?\*\//
%ignore /\/\/[^\n]*/
''',
        'tokens': [
            ('NAME', TERMINAL, [(LOWER, True)]),
            ('SEMI', TERMINAL, [(';', False)]),
            ('WS', WHITESPACE, [(SPACE, True)]),
            ('BlockStart', COMMENT_START, [('/', False), ('*', False)]),
            ('BlockEnd', COMMENT_END, [('*', False), ('/', False)]),
            ('LineComment', COMMENT_LINE, [('/', False), ('/', False)]),
        ],
    },
}


def build_dfa(tokens):
    """Subset construction over the tokens' chains of pieces.

    NFA states are (token, piece, seen): seen says the piece has matched
    once (so a repeating piece may take more). Returns a list of DFA
    states: (accepting token index or None, {byte: target}).
    """
    def step(nfa, byte):
        out = set()
        for t, i, seen in nfa:
            pieces = tokens[t][2]
            if i < len(pieces) and chr(byte) in pieces[i][0]:
                out.add((t, i + 1, False) if not pieces[i][1] else (t, i, True))
            if seen and i + 1 < len(pieces) and chr(byte) in pieces[i + 1][0]:
                nxt = pieces[i + 1]
                out.add((t, i + 2, False) if not nxt[1] else (t, i + 1, True))
        return frozenset(out)

    def accepting(nfa):
        done = [t for t, i, seen in nfa
                if i == len(tokens[t][2]) or (seen and i == len(tokens[t][2]) - 1)]
        return min(done) if done else None

    start = frozenset((t, 0, False) for t in range(len(tokens)))
    index = {start: 0}
    states = [start]
    table = []
    k = 0
    while k < len(states):
        cur = states[k]
        moves = {}
        for b in range(256):
            nxt = step(cur, b)
            if not nxt:
                continue
            if nxt not in index:
                index[nxt] = len(states)
                states.append(nxt)
            moves[b] = index[nxt]
        table.append((accepting(cur), moves))
        k += 1
    return table


class Writer:
    def __init__(self):
        self.out = bytearray()

    def text(self, s):
        self.out += s.encode('utf-16-le') + b'\0\0'

    def record(self, entries):
        # entries: ('b', v) byte, ('B', v) boolean, ('I', v) integer,
        # ('S', s) string, ('E',) empty.
        self.out += b'M' + struct.pack('<H', len(entries))
        for e in entries:
            self.out += e[0].encode()
            if e[0] == 'b':
                self.out += struct.pack('<B', e[1])
            elif e[0] == 'B':
                self.out += struct.pack('<B', 1 if e[1] else 0)
            elif e[0] == 'I':
                self.out += struct.pack('<H', e[1] & 0xFFFF)
            elif e[0] == 'S':
                self.out += e[1].encode('utf-16-le') + b'\0\0'


def compile_tables(name, corrupt=None):
    spec = GRAMMARS[name]
    lark = Lark(spec['lark'], parser='lalr', keep_all_tokens=True, propagate_positions=True)
    table = lark.parser.parser.parser.parse_table
    rules = list(lark.rules)

    tokens = spec['tokens']
    symbols = [('EOF', EOF_KIND), ('Error', ERROR)] + [(t[0], t[1]) for t in tokens]
    nonterminals = []
    for r in rules:
        if r.origin.name not in nonterminals:
            nonterminals.append(r.origin.name)
    symbols += [(n, NONTERMINAL) for n in nonterminals]
    sym = {n: i for i, (n, _) in enumerate(symbols)}
    sym['$END'] = 0

    dfa = build_dfa(tokens)
    charsets, set_index, dfa_records = [], {}, []
    for accept, moves in dfa:
        by_target = {}
        for b, target in sorted(moves.items()):
            by_target.setdefault(target, []).append(b)
        edges = []
        for target, chars in sorted(by_target.items()):
            text = ''.join(chr(c) for c in chars)
            if text not in set_index:
                set_index[text] = len(charsets)
                charsets.append(text)
            edges.append([set_index[text], target])
        symbol = sym[tokens[accept][0]] if accept is not None else 0
        dfa_records.append([accept is not None, symbol, edges])

    start_state = table.start_states['start']
    end_state = table.end_states['start']
    lalr = []
    for s in range(len(table.states)):
        actions = []
        for symbol, (action, arg) in sorted(table.states[s].items(), key=lambda kv: sym[kv[0]]):
            if action.name == 'Shift':
                kind = 3 if symbol in nonterminals else 1
                actions.append([sym[symbol], kind, arg])
            else:
                actions.append([sym[symbol], 2, rules.index(arg)])
        if s == end_state:
            actions.append([0, 4, 0])
        lalr.append(actions)

    if corrupt == 'accepting-initial':
        dfa_records[0][0] = True
        dfa_records[0][1] = sym['WS']
    elif corrupt == 'rule-target':
        for actions in lalr:
            for a in actions:
                if a[1] == 2:
                    a[2] = len(rules) + 5
    elif corrupt == 'edge-target':
        dfa_records[0][2][0][1] = len(dfa_records) + 3
    elif corrupt == 'edge-set':
        dfa_records[0][2][0][0] = len(charsets) + 3
    elif corrupt == 'goto-target':
        for actions in lalr:
            for a in actions:
                if a[1] == 3:
                    a[2] = 4000

    w = Writer()
    w.text('Compiled Grammar Tables/v1.0')
    w.record([('b', ord('P')), ('S', name), ('S', '1'), ('S', 'tests'), ('S', 'made from Lark'), ('B', True),
              ('I', sym['start'])])
    w.record([('b', ord('T')), ('I', len(symbols)), ('I', len(charsets)), ('I', len(rules)), ('I', len(dfa_records)),
              ('I', len(lalr))])
    w.record([('b', ord('I')), ('I', 0), ('I', start_state)])
    for i, (n, k) in enumerate(symbols):
        w.record([('b', ord('S')), ('I', i), ('S', n), ('I', k)])
    for i, c in enumerate(charsets):
        w.record([('b', ord('C')), ('I', i), ('S', c)])
    for i, r in enumerate(rules):
        head = sym[r.origin.name] if corrupt != 'head-symbol' else len(symbols) + 9
        w.record([('b', ord('R')), ('I', i), ('I', head), ('E',)] + [('I', sym[s.name]) for s in r.expansion])
    for i, (acc, symbol, edges) in enumerate(dfa_records):
        entries = [('b', ord('D')), ('I', i), ('B', acc), ('I', symbol), ('E',)]
        for cs, target in edges:
            entries += [('I', cs), ('I', target), ('E',)]
        w.record(entries)
    for i, actions in enumerate(lalr):
        entries = [('b', ord('L')), ('I', i), ('E',)]
        for s, a, t in actions:
            entries += [('I', s), ('I', a), ('I', t), ('E',)]
        w.record(entries)
    data = bytes(w.out)
    if corrupt == 'truncate':
        data = data[:len(data) * 2 // 3]
    return lark, rules, sym, data


def trace(lark, rules, sym, text):
    try:
        tree = lark.parse(text)
    except Exception:
        return ['FAIL']
    # The tokens Lark kept, for the lookahead of empty rules.
    toks = [t for t in lark.lex(text)]
    out = []

    def first_token(node):
        if isinstance(node, Token):
            return node
        for c in node.children:
            t = first_token(c)
            if t is not None:
                return t
        return None

    def rule_of(node):
        kids = [c.type if isinstance(c, Token) else c.data for c in node.children]
        for i, r in enumerate(rules):
            if r.origin.name == node.data and [s.name for s in r.expansion] == kids:
                return i
        raise RuntimeError('no rule for %s %s' % (node.data, kids))

    def lookahead(after):
        # The first token that starts at or after `after` (a position in the
        # text); the end of input carries the line of the last token read.
        for t in toks:
            if t.start_pos >= after:
                return t.line, t.value
        return (toks[-1].line if toks else 0), 'EOF'

    def walk(node, pos):
        if isinstance(node, Token):
            out.append('T %d %d %s' % (sym[node.type], node.line, node.value))
            return node.end_pos
        r = rule_of(node)
        ft = first_token(node)
        if node.children:
            line = ft.line if ft is not None else lookahead(pos)[0]
        else:
            line = lookahead(pos)[0]
        out.append('S %d %d %s' % (r, line, node.data))
        if not node.children:
            la_line, la_text = lookahead(pos)
            out.append('T 0 %d %s' % (la_line, la_text))
        for c in node.children:
            pos = walk(c, pos)
        out.append('E %d' % r)
        return pos

    walk(tree, 0)
    return out + ['OK']


def main():
    name, path = sys.argv[1], sys.argv[2]
    corrupt = sys.argv[sys.argv.index('--corrupt') + 1] if '--corrupt' in sys.argv else None
    lark, rules, sym, data = compile_tables(name, corrupt)
    with open(path, 'wb') as f:
        f.write(data)
    if '--trace' in sys.argv:
        inputs = open(sys.argv[sys.argv.index('--trace') + 1], encoding='utf-8').read().split('\n')
        for line in inputs:
            if line == '':
                continue
            text = line.replace('\\n', '\n').replace('<empty>', '')
            for ev in trace(lark, rules, sym, text):
                print(ev)
            print('--')


main()
