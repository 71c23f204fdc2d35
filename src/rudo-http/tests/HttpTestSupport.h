// Outside programs the HTTP tests talk to: the Python fixture server, an
// OpenSSL test server, curl. Each child is started with pipes, read until it
// names its port, and ended by its own process id.
#pragma once

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace httptest {

class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess() { End(); }

    bool Start(const std::vector<std::string>& argv) {
        int in[2], out[2];
        if (pipe(in) != 0) return false;
        if (pipe(out) != 0) return false;
        mPid = fork();
        if (mPid == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            dup2(out[1], 2);
            close(in[1]);
            close(out[0]);
            std::vector<char*> args;
            for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execvp(args[0], args.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        mIn = in[1];
        mOut = out[0];
        return mPid > 0;
    }

    // Reads lines until `accept` returns true for one (or the time is up). The
    // limit is generous (ten minutes, which only a hang reaches): a Python
    // child on a machine busy with a parallel build took over ten seconds to
    // name its port, and failed every test after it.
    bool WaitForLine(const std::function<bool(const std::string&)>& accept, int timeoutMs = 600000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        std::string line;
        while (std::chrono::steady_clock::now() < end) {
            pollfd p{mOut, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            char c;
            const ssize_t got = read(mOut, &c, 1);
            if (got < 0 && errno == EINTR) continue;
            if (got != 1) return false;
            mOutput += c;
            if (c != '\n') {
                line += c;
                continue;
            }
            if (accept(line)) return true;
            line.clear();
        }
        return false;
    }

    void End() {
        if (mIn >= 0) close(mIn);
        mIn = -1;
        if (mPid > 0) {
            kill(mPid, SIGTERM);
            int status = 0;
            waitpid(mPid, &status, 0);
        }
        mPid = -1;
        if (mOut >= 0) close(mOut);
        mOut = -1;
    }

    const std::string& Output() const { return mOutput; }

private:
    pid_t mPid = -1;
    int mIn = -1;
    int mOut = -1;
    std::string mOutput;
};

// The fixture server of this folder; Port() is 0 when it did not start.
class FixtureServer {
public:
    bool Start() {
        const std::string script = std::string(JB_TEST_DIR) + "/http_fixture.py";
        if (!mChild.Start({"/usr/bin/python3", script})) return false;
        return mChild.WaitForLine([this](const std::string& line) {
            return std::sscanf(line.c_str(), "PORT %d", &mPort) == 1;
        });
    }
    int Port() const { return mPort; }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(mPort) + path; }

private:
    ChildProcess mChild;
    int mPort = 0;
};

// An OpenSSL test server with a self-signed certificate for localhost and
// 127.0.0.1, made in `dir`.
class TlsServer {
public:
    bool Start(const std::string& dir) {
        mCert = dir + "/cert.pem";
        const std::string key = dir + "/key.pem";
        const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=localhost -addext "
                                 "subjectAltName=DNS:localhost,IP:127.0.0.1 -days 1 -keyout '" +
                                 key + "' -out '" + mCert + "' >/dev/null 2>&1";
        if (std::system(make.c_str()) != 0) return false;
        if (!mChild.Start({"openssl", "s_server", "-accept", "127.0.0.1:0", "-cert", mCert, "-key", key, "-www"}))
            return false;
        return mChild.WaitForLine([this](const std::string& line) {
            return std::sscanf(line.c_str(), "ACCEPT 127.0.0.1:%d", &mPort) == 1;
        });
    }
    int Port() const { return mPort; }
    const std::string& CertFile() const { return mCert; }
    std::string Url(const std::string& host = "127.0.0.1") const {
        return "https://" + host + ":" + std::to_string(mPort) + "/";
    }

private:
    ChildProcess mChild;
    std::string mCert;
    int mPort = 0;
};

}  // namespace httptest
