"""Expected results of the JSON parser, from Python's json module.

  json_oracle.py decode FILE...  the canonical dump of the first JSON value
                                 of each file (the tests' Lua dump form)
  json_oracle.py check FILE      FILE holds pairs of lines: the engine's
                                 encoding and the expected value as JSON;
                                 prints one line per pair, "ok" or what differs
  json_oracle.py dumps FLAGS FILE  FILE holds one JSON value; prints it dumped
                                 the way the flags ask (indent, sort, compact,
                                 ascii), without a final newline
"""
import json
import math
import sys


def q(s):
    return '"' + s.replace('\\', '\\\\').replace('"', '\\"').replace('\n', '\\\n') + '"'


def dump(v):
    if v is None:
        return 'null'
    if isinstance(v, bool):
        return 'true' if v else 'false'
    if isinstance(v, (int, float)):
        x = float(v)  # the engine holds every number as a double
        if x == math.floor(x) and abs(x) < 1e15:
            return '%d' % int(x)
        return '%.17g' % x
    if isinstance(v, str):
        return q(v)
    if isinstance(v, list):
        v = {str(i + 1): x for i, x in enumerate(v)}
    items = sorted(((str(k), dump(x)) for k, x in v.items()), key=lambda kv: kv[0].encode())
    return '{' + ','.join('%s=%s' % kv for kv in items) + '}'


def first_value(text):
    return json.JSONDecoder().raw_decode(text.lstrip(' \t\r\n'))[0]


def same(a, b):
    # Equal values, with integers and reals told apart.
    if type(a) is not type(b):
        return False
    if isinstance(a, list):
        return len(a) == len(b) and all(same(x, y) for x, y in zip(a, b))
    if isinstance(a, dict):
        return a.keys() == b.keys() and all(same(a[k], b[k]) for k in a)
    return a == b


if __name__ == '__main__':
    mode = sys.argv[1]
    if mode == 'decode':
        for f in sys.argv[2:]:
            print(dump(first_value(open(f, encoding='utf-8').read())))
    elif mode == 'check':
        lines = open(sys.argv[2], encoding='utf-8').read().split('\n')
        for i in range(0, len(lines) - 1, 2):
            got, want = json.loads(lines[i]), json.loads(lines[i + 1])
            print('ok' if same(got, want) else 'differs: %r against %r' % (got, want))
    elif mode == 'dumps':
        flags = sys.argv[2].split(',')
        value = json.loads(open(sys.argv[3], encoding='utf-8').read())
        kw = {'sort_keys': 'sort' in flags, 'ensure_ascii': 'ascii' in flags}
        if 'indent' in flags:
            kw['indent'] = 4
        if 'compact' in flags:
            kw['separators'] = (',', ':')
        sys.stdout.write(json.dumps(value, **kw))
