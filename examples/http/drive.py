#!/usr/bin/env python3
"""The HTTP client of examples/http, run beside the game by the examples'
test: waits until the game's log says it listens, asks it three things
with Python's own HTTP client on 127.0.0.1 and checks the answers, then
writes the done file (whatever it found) so the game may end.

    drive.py LOG PORT DONE_FILE
"""
import json
import sys
import time
import urllib.error
import urllib.request


def wait_for(log, text, seconds=900):
    deadline = time.time() + seconds
    while time.time() < deadline:
        try:
            with open(log, encoding="utf-8", errors="replace") as f:
                if text in f.read():
                    return True
        except OSError:
            pass
        time.sleep(0.1)
    return False


def get(port, path, seconds=600):
    # A hang guard only: on a busy machine the game may take long to answer.
    try:
        with urllib.request.urlopen("http://127.0.0.1:%s%s" % (port, path), timeout=seconds) as r:
            return r.status, r.headers.get("Content-Type"), r.read().decode()
    except TimeoutError:
        raise AssertionError("the game did not answer GET %s within %d s" % (path, seconds))


def drive(log, port):
    assert wait_for(log, "http: listening on 127.0.0.1:%s" % port), "the game did not say it listens within 900 s"
    status, kind, body = get(port, "/hello?name=Ada")
    assert (status, kind, body) == (200, "text/plain", "hello Ada\n"), (status, kind, body)
    status, kind, body = get(port, "/score")
    assert (status, kind) == (200, "application/json"), (status, kind)
    answer = json.loads(body)
    assert set(answer) == {"score", "steps"} and answer["score"] == answer["steps"] > 0, answer
    try:
        get(port, "/nothing")
        raise AssertionError("/nothing was answered")
    except urllib.error.HTTPError as e:
        assert e.code == 404, "/nothing answered %d" % e.code
    print("drive: every answer as expected")


def main():
    log, port, done = sys.argv[1:4]
    try:
        drive(log, port)
        return 0
    except AssertionError as e:
        print("drive: %s" % e)
        return 1
    finally:
        open(done, "w").close()


if __name__ == "__main__":
    sys.exit(main())
