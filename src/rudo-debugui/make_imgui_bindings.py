#!/usr/bin/python3
"""Writes the debug interface's Lua bindings, or their test cases, from the
signature table imgui_signatures.txt.

    make_imgui_bindings.py TABLE --cpp OUT.inc    the binding functions and their registration list
    make_imgui_bindings.py TABLE --cases OUT.lua  a Lua chunk returning the test cases of every binding

A row: Lua name, result kind, parameters, then optionally "@" and the call
expression (the parameters by name) and "|" and the scope the binding opens
or closes. Parameter kinds:

    s text           t truth value     i int (strict; optional lenient)
    u unsigned int   f float           d double (optional lenient)
    v2 / v4 vectors  p typed value     id pointer identity from a typed value
    c colour index   sv style variable k key (script numbering, translated)
    cb callback (none, no position)    fmt formatted text (shown literally)
    os a text result the call writes (no position)
    tbl a table (its stack position)
    *t *i *u *f *d in/out values, *f2..*f4 *i2..*i4 in/out arrays

"name=default" makes a parameter optional; "~value" gives the value the
test cases pass for it (where the kind's usual one is out of range). Results: - t i u f d s v2 v4.
"""
import re
import sys

SCALAR_C = {'t': 'bool', 'i': 'int', 'u': 'unsigned int', 'f': 'float', 'd': 'double',
            'c': 'int', 'sv': 'int', 'k': 'int'}


class Param:
    def __init__(self, text):
        text, _, self.sample = text.partition('~')
        kind, _, rest = text.partition(':')
        name, eq, default = rest.partition('=')
        self.kind, self.name = kind, name
        self.optional = bool(eq)
        self.default = default

    @property
    def inout(self):
        return self.kind.startswith('*')

    def width(self):
        k = self.kind.lstrip('*')
        if k in ('v2',):
            return 2
        if k == 'v4':
            return 4
        m = re.match(r'[fi](\d)$', k)
        return int(m.group(1)) if m else (0 if k == 'cb' else 1)


class Row:
    def __init__(self, line, lineno):
        scope = ''
        if '|' in line:
            line, scope = line.split('|', 1)
        call = ''
        if '@' in line:
            line, call = line.split('@', 1)
        parts = re.findall(r'(?:[^\s"]|"[^"]*")+', line)
        self.name, self.result = parts[0], parts[1]
        self.params = [Param(p) for p in parts[2:]]
        self.call = call.strip()
        self.scope = scope.strip()
        self.lineno = lineno
        self.base = re.sub(r'_\d+$', '', self.name)


def read_rows(path):
    rows = []
    for n, raw in enumerate(open(path, encoding='utf-8'), 1):
        line = raw.strip()
        if line.startswith('#'):
            continue
        if not line:
            continue
        rows.append(Row(line, n))
    return rows


def c_string(text):
    return '"' + text.replace('\\', '\\\\').replace('"', '\\"') + '"'


def emit_read(p, out):
    """C++ lines reading parameter p at position `p_` (the walk's cursor)."""
    k, v = p.kind.lstrip('*'), 'a_' + p.name
    opt = p.optional
    if k == 'os':
        out.append(f'    std::string {v};')
        return
    if k == 'tbl':
        out.append(f'    luaL_checktype(L, p_, LUA_TTABLE);')
        out.append(f'    const int {v} = p_++;')
        return
    if k == 'cb':
        out.append(f'    void* {v} = nullptr;')
        return
    if k in ('s', 'fmt'):
        if opt:
            d = 'nullptr' if p.default == 'null' else c_string(p.default.strip('"'))
            out.append(f'    const char* {v} = {d};')
            out.append(f'    if (p_ <= n_) {v} = lua_tostring(L, p_++);')
        else:
            out.append(f'    const char* {v} = luaL_checkstring(L, p_++);')
        return
    if k in ('p', 'id'):
        out.append(f'    UiSlot {v}_slot;')
        if opt:
            out.append(f'    const void* {v} = p_ <= n_ ? UiReadSlot(L, p_++, {v}_slot, {int(k == "id")}) : nullptr;')
        else:
            out.append(f'    const void* {v} = UiReadSlot(L, p_++, {v}_slot, {int(k == "id")});')
        return
    if k in ('v2', 'v4'):
        n = 2 if k == 'v2' else 4
        d = (p.default or ','.join(['0'] * n)).split(',')
        out.append(f'    {"ImVec2" if n == 2 else "ImVec4"} {v}({", ".join(x + "f" if ("." in x or "e" in x) and not x.endswith("f") else x for x in d)});')
        fields = ['x', 'y', 'z', 'w'][:n]
        reads = ' '.join(f'{v}.{f} = float(luaL_checknumber(L, p_++));' for f in fields)
        if opt:
            out.append(f'    if (n_ >= p_ + 1) {{ {reads} }}')
        else:
            out.append(f'    {reads}')
        return
    m = re.match(r'([fi])(\d)$', k)
    if m:
        ctype = 'float' if m.group(1) == 'f' else 'int'
        count = int(m.group(2))
        out.append(f'    {ctype} {v}[{count}];')
        cast = 'float' if ctype == 'float' else 'int'
        out.append(f'    for (int i_ = 0; i_ < {count}; ++i_) {v}[i_] = {cast}(luaL_checknumber(L, p_++));')
        return
    ctype = SCALAR_C[k]
    if p.inout:
        reader = {'t': f'lua_toboolean(L, p_) != 0', 'i': 'int(luaL_checkinteger(L, p_))',
                  'u': '(unsigned int)luaL_checkinteger(L, p_)', 'f': 'float(luaL_checknumber(L, p_))',
                  'd': 'luaL_checknumber(L, p_)'}[k]
        out.append(f'    {ctype} {v} = {reader};')
        out.append('    ++p_;')
        return
    # Scalars: (C type, required read, optional read), each read of p_.
    scalar = {
        't': ('bool', 'lua_toboolean(L, p_++) != 0', 'lua_toboolean(L, p_++) != 0'),
        'i': ('int', 'UiTruncate(luaL_checknumber(L, p_++))', 'UiTruncate(lua_tonumber(L, p_++))'),
        'u': ('unsigned int', '(unsigned int)luaL_checkinteger(L, p_++)', '(unsigned int)luaL_checkinteger(L, p_++)'),
        'f': ('float', 'float(luaL_checknumber(L, p_++))', 'float(luaL_checknumber(L, p_++))'),
        'd': ('double', 'luaL_checknumber(L, p_++)', 'lua_tonumber(L, p_++)'),
    }
    for alias in ('c', 'sv', 'k'):
        scalar[alias] = scalar['i']
    if k in scalar:
        ctype, required, optional = scalar[k]
        if opt:
            out.append(f'    {ctype} {v} = {p.default};')
            out.append(f'    if (p_ <= n_) {v} = {optional};')
        else:
            out.append(f'    {ctype} {v} = {required};')
        return
    raise SystemExit(f'unknown kind {p.kind}')


def default_call(row):
    args = []
    for p in row.params:
        v = 'a_' + p.name
        k = p.kind.lstrip('*')
        if k == 'fmt':
            args += ['"%s"', v]
        elif p.inout and not re.match(r'[fi]\d$', k):
            args.append('&' + v)
        elif k in ('c', 'sv', 'k'):
            args.append(v + '_lib')
        else:
            args.append(v)
    return f'ImGui::{row.base}({", ".join(args)})'


def push_result(kind, expr, out):
    if kind == 't':
        out.append(f'    lua_pushboolean(L, {expr});')
    elif kind in ('i', 'u', 'f', 'd'):
        out.append(f'    lua_pushnumber(L, lua_Number({expr}));')
    elif kind == 's':
        out.append(f'    {{ const char* s_ = {expr}; if (s_) lua_pushstring(L, s_); else lua_pushnil(L); }}')
    elif kind == 'v2':
        out.append(f'    UiPushVec2(L, {expr});')
    elif kind == 'v4':
        out.append(f'    UiPushVec4(L, {expr});')
    else:
        raise SystemExit(f'unknown result {kind}')


def gen_cpp(rows):
    out = ['// Written by make_imgui_bindings.py from imgui_signatures.txt; do not edit.', '']
    for row in rows:
        fn = 'UiBind_' + row.name
        out.append(f'int {fn}(lua_State* L) {{')
        # Only inside a frame callback, in that frame's context (RUDOImGuiFrame.h).
        out.append(f'    RUDOImGuiFrame::Enter(L, "{row.name}");')
        out.append('    const int n_ = lua_gettop(L);')
        out.append('    int p_ = 1;')
        out.append('    (void)n_;')
        for p in row.params:
            emit_read(p, out)
        # Script numbering of colours, style variables and keys to the library's.
        translated = [p for p in row.params if p.kind in ('c', 'sv', 'k')]
        for p in translated:
            f = {'c': 'Col', 'sv': 'StyleVar', 'k': 'Key'}[p.kind]
            out.append(f'    const int a_{p.name}_lib = RUDOImGuiCompat::{f}(a_{p.name});')
            # A push the frame could not pop again raises, as a bad pop does.
            if p.kind == 'sv':
                out.append(f'    if (a_{p.name}_lib < 0) luaL_error(L, "{row.name}: unknown style variable %d", a_{p.name});')
        cond = ' && '.join(f'a_{p.name}_lib >= 0' for p in translated) or 'true'
        call = row.call or default_call(row)
        scope = row.scope
        pre = post = ''
        if scope.startswith('close'):
            # close=SCOPE, or closeN=SCOPE:param (that many records)
            m = re.match(r'close(N?)=(\w+)(?::(\w+))?$', scope)
            if m.group(1):
                pre = (f'    for (int c_ = 0; c_ < a_{m.group(3)}; ++c_) '
                       f'RUDOImGuiCompat::Close(L, RUDOImGuiCompat::{m.group(2)}, "{row.name}");')
                call = ''
            else:
                pre = f'    RUDOImGuiCompat::Close(L, RUDOImGuiCompat::{m.group(2)}, "{row.name}");'
                call = ''
        nres = 0
        results = []
        if row.result != '-':
            results.append((row.result, 'r_'))
        for p in row.params:
            if p.kind == 'os':
                results.append(('s', f'a_{p.name}.c_str()'))
            if p.inout:
                k = p.kind.lstrip('*')
                m = re.match(r'([fi])(\d)$', k)
                if m:
                    for i in range(int(m.group(2))):
                        results.append(('f' if m.group(1) == 'f' else 'i', f'a_{p.name}[{i}]'))
                else:
                    results.append((k, 'a_' + p.name))
        m = re.match(r'needs=(\w+)$', scope)
        if m:
            pre = f'    RUDOImGuiCompat::Require(L, RUDOImGuiCompat::{m.group(1)}, "{row.name}");'
        if pre or call:
            # A failed check of the library inside the call comes back here
            # and becomes a script error (RUDOImGuiRecovery.h).
            out.append('    RUDOImGuiRecovery::Landing landing_;')
            out.append(f'    if (setjmp(landing_.buf) != 0) RUDOImGuiRecovery::Refused(L, "{row.name}");')
        if pre:
            out.append(pre)
        if call:
            if row.result != '-':
                ctype = {'t': 'bool', 'i': 'int', 'u': 'unsigned int', 'f': 'float', 'd': 'double',
                         's': 'const char*', 'v2': 'ImVec2', 'v4': 'ImVec4'}[row.result]
                zero = {'t': 'false', 's': 'nullptr', 'v2': 'ImVec2(0, 0)', 'v4': 'ImVec4(0, 0, 0, 0)'}.get(
                    row.result, '0')
                out.append(f'    {ctype} r_ = {zero};')
                out.append(f'    if ({cond}) r_ = {call};')
            else:
                out.append(f'    if ({cond}) {call};')
        if scope.startswith('open'):
            m = re.match(r'open(\??)=(\w+)(?::(.+))?$', scope)
            test = ('r_' if m.group(1) else 'true') + (f' && ({m.group(3)})' if m.group(3) else '')
            out.append(f'    if ({cond} && {test}) RUDOImGuiCompat::Opened(RUDOImGuiCompat::{m.group(2)});')
        for kind, expr in results:
            push_result(kind, expr, out)
            nres += 1
        out.append(f'    return {nres};')
        out.append('}')
        out.append('')
    out.append('const luaL_Reg kUiBindings[] = {')
    for row in rows:
        out.append(f'    {{"{row.name}", UiBind_{row.name}}},')
    out.append('    {nullptr, nullptr},')
    out.append('};')
    out.append(f'constexpr int kUiBindingCount = {len(rows)};')
    return '\n'.join(out) + '\n'


# --- test cases -------------------------------------------------------------

GOOD = {'tbl': '{"a", 2, "c"}', 's': '"x"', 'fmt': '"x %d %s 100%"', 't': 'true', 'i': '0', 'u': '1', 'f': '1', 'd': '1',
        'p': '1', 'id': '"node"', 'c': '2', 'sv': '0', 'k': '546', 'cb': None}


def good_values(p):
    k = p.kind.lstrip('*')
    if p.sample:
        return p.sample.split(',')
    if k in ('cb', 'os'):
        return []
    if k == 'v2':
        return ['1', '1']
    if k == 'v4':
        return ['1', '1', '1', '1']
    m = re.match(r'([fi])(\d)$', k)
    if m:
        return ['0'] * int(m.group(2))
    return [GOOD[k]]


def strict(p):
    """True when a wrong value at this parameter raises."""
    k = p.kind.lstrip('*')
    if k in ('t', 'p', 'id', 'cb', 'os'):
        return False
    if p.optional:
        return k in ('u', 'f', 'v2', 'v4')
    return True


def gen_cases(rows):
    # The binding that opens each scope unconditionally, for the closers.
    openers = {}
    for pattern in (r'open=(\w+)$', r'open\?=(\w+)'):
        for row in rows:
            m = re.match(pattern, row.scope)
            if m and m.group(1) not in openers:
                openers[m.group(1)] = row
    lines = ['-- Written by make_imgui_bindings.py from imgui_signatures.txt; do not edit.', 'return {']

    # The binding that closes each scope, for the openers' cases.
    closers = {}
    for row in rows:
        m = re.match(r'close=(\w+)$', row.scope)
        if m and m.group(1) not in closers:
            closers[m.group(1)] = row.name
        m = re.match(r'closeN=(\w+)', row.scope)
        if m and m.group(1) not in closers:
            closers[m.group(1)] = row.name

    def case(row, args, expect, prefix=''):
        suffix = ''
        m = re.match(r'open(\??)=(\w+)', row.scope)
        if m and expect == 'ok':
            close = 'ui.%s()' % closers[m.group(2)]
            suffix = ('if r then %s end' % close) if m.group(1) else close
        lines.append('  {name = %s, args = "%s", expect = %s, prefix = %s, suffix = %s},' % (
            c_string(row.name), ', '.join(args).replace('"', '\\"'), c_string(expect), c_string(prefix),
            c_string(suffix)))

    for row in rows:
        prefix = ''
        m = re.match(r'(?:close\w*|needs)=(\w+)', row.scope)
        if m:
            op = openers.get(m.group(1))
            if op:
                prefix = 'ui.%s(%s)' % (op.name, ', '.join(
                    v for p in op.params for v in good_values(p)))
            else:
                prefix = 'NOOPENER'
        full = [v for p in row.params for v in good_values(p)]
        required = [p for p in row.params if not p.optional]
        # Optional parameters the walk reads only in order: the full form
        # gives every one; the short form only the required ones, which
        # must all come before the optional ones to be positioned alike.
        case(row, full, 'ok', prefix)
        lead = []
        pos = 1
        for p in row.params:
            if p.optional:
                break
            vals = good_values(p)
            if strict(p):
                case(row, lead, '#%d' % pos, prefix)
                # a value of the wrong kind: a table, or a number for a table
                case(row, lead + ['1' if p.kind == 'tbl' else '{}'], '#%d' % pos, prefix)
            lead = lead + vals
            pos += len(vals)
        if all(not p.optional for p in row.params[:len(required)]):
            case(row, lead, 'ok', prefix)
    lines.append('}')
    return '\n'.join(lines) + '\n'


def main():
    table, mode, out = sys.argv[1], sys.argv[2], sys.argv[3]
    rows = read_rows(table)
    names = [r.name for r in rows]
    dup = {n for n in names if names.count(n) > 1}
    if dup:
        raise SystemExit(f'duplicate rows: {sorted(dup)}')
    text = gen_cpp(rows) if mode == '--cpp' else gen_cases(rows)
    with open(out, 'w', encoding='utf-8') as f:
        f.write(text)


if __name__ == '__main__':
    main()
