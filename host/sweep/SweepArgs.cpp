// Argument sets from letters. Every position starts from an ordinary value
// of its letter (so the call reaches its body), then each hostile value of
// that letter takes its place in turn; missing and extra arguments follow.
// The long mode adds every pair of positions and every position at once.
#include "SweepArgs.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <set>

namespace {

SweepArg Num(double v) { return SweepArg{SweepArg::NUMBER, v}; }
SweepArg Of(SweepArg::Kind kind) { return SweepArg{kind, 0}; }

const double kInf = std::numeric_limits<double>::infinity();

std::vector<SweepArg> HostileNumbers(bool longMode) {
    std::vector<SweepArg> out = {Num(std::nan("")),
                                 Num(kInf),
                                 Num(-kInf),
                                 Num(0),
                                 Num(-1),
                                 Num(0.5),
                                 Num(1e30),
                                 Num(-1e30),
                                 Num(-2147483648.0),
                                 Num(2147483647.0),
                                 Num(4294967295.0),
                                 Num(9007199254740992.0)};
    if (longMode) {
        for (double v : {-0.0, 1e-300, 65536.0, 1e9, -9007199254740992.0, 4294967296.0, 9.2233720368547758e18,
                         -2147483649.0, 3.4e38, -3.4e38, 1e300})
            out.push_back(Num(v));
    }
    return out;
}

// The hostile values of one letter.
std::vector<SweepArg> Hostile(char letter, bool longMode) {
    // A digit is a number whose ordinary value is that digit.
    if (letter >= '0' && letter <= '9') return HostileNumbers(longMode);
    switch (letter) {
        case 'N': return HostileNumbers(longMode);
        case 'S': return {Of(SweepArg::EMPTY_TEXT), Of(SweepArg::BIG_TEXT), Of(SweepArg::BAD_TEXT)};
        case 'U': return {Of(SweepArg::NIL), Of(SweepArg::STALE), Of(SweepArg::SELF), Of(SweepArg::OTHER)};
        case 'T':
            return {Of(SweepArg::TABLE), Of(SweepArg::SELF_TABLE), SweepArg{SweepArg::FIELD_TABLE, 1e9},
                    SweepArg{SweepArg::FIELD_TABLE, std::nan("")}, SweepArg{SweepArg::FIELD_TABLE, -2147483648.0}};
        case 'F': return {Of(SweepArg::RAISING)};
        case 'B': return {Of(SweepArg::FALSE_), Of(SweepArg::NIL)};
        default: return {Of(SweepArg::NIL), Num(std::nan("")), Num(-2147483648.0), Of(SweepArg::BIG_TEXT)};
    }
}

// An ordinary value of one letter: what a script would usually pass.
SweepArg Ordinary(char letter, bool self) {
    if (self) return Of(SweepArg::SELF);
    if (letter >= '0' && letter <= '9') return Num(letter - '0');
    switch (letter) {
        case 'N': return Num(1);
        case 'S': return Of(SweepArg::TEXT);
        case 'B': return Of(SweepArg::TRUE_);
        case 'T': return Of(SweepArg::TABLE);
        case 'F': return Of(SweepArg::FUNCTION);
        case 'C': return Of(SweepArg::THREAD);
        case 'L': return Of(SweepArg::LIGHT);
        case '@': return Num(1);
        default: return Of(SweepArg::NIL);
    }
}

}  // namespace

std::vector<SweepArgs> SweepCallsFor(const std::string& given, bool method, bool longMode) {
    // Rows without letters read their arguments as they come: numbers and
    // nils in the first four positions (after the object).
    // A method whose letters name only the object states nothing of its
    // arguments either: the long mode gives it the letterless sets; the
    // short one its extra arguments only (the letterless sets for every
    // such row would more than double the short mode's calls).
    const bool lettered = !given.empty() && !(longMode && method && given == "U");
    std::string letters = lettered ? given : method ? "U????" : "????";
    SweepArgs ordinary;
    for (size_t i = 0; i < letters.size(); ++i) ordinary.push_back(Ordinary(letters[i], method && i == 0));
    if (!lettered)
        for (size_t i = method ? 1 : 0; i < ordinary.size(); ++i) ordinary[i] = Of(SweepArg::NIL);

    std::vector<SweepArgs> calls;
    calls.push_back(ordinary);
    auto hostileAt = [&](size_t i) {
        if (method && i == 0) return Hostile('U', longMode);
        return lettered ? Hostile(letters[i], longMode) : HostileNumbers(longMode);
    };
    for (size_t i = 0; i < letters.size(); ++i) {
        for (const SweepArg& v : hostileAt(i)) {
            SweepArgs call = ordinary;
            call[i] = v;
            calls.push_back(call);
        }
    }
    // Missing arguments: none at all (the object alone for a method), and
    // the last one left off; extra ones after the full set.
    calls.push_back(SweepArgs(ordinary.begin(), ordinary.begin() + (method ? 1 : 0)));
    if (ordinary.size() > (method ? 1u : 0u)) calls.push_back(SweepArgs(ordinary.begin(), ordinary.end() - 1));
    // Extra arguments: rows whose letters stop short of what the body reads
    // meet each kind of hostile value in every position after them.
    for (const SweepArg& v : {Num(std::nan("")), Num(-2147483648.0), Num(1e30), Num(4294967295.0),
                              Of(SweepArg::BIG_TEXT), Of(SweepArg::SELF_TABLE), SweepArg{SweepArg::FIELD_TABLE, 1e9},
                              SweepArg{SweepArg::FIELD_TABLE, std::nan("")}}) {
        SweepArgs extra = ordinary;
        for (int i = 0; i < 4; ++i) extra.push_back(v);
        calls.push_back(extra);
    }

    if (longMode) {
        const size_t from = method ? 1 : 0;
        for (size_t i = from; i < letters.size(); ++i) {
            for (size_t j = i + 1; j < letters.size(); ++j) {
                for (const SweepArg& a : hostileAt(i)) {
                    for (const SweepArg& b : hostileAt(j)) {
                        SweepArgs call = ordinary;
                        call[i] = a;
                        call[j] = b;
                        calls.push_back(call);
                    }
                }
            }
        }
        // One hostile number in every number position at once.
        for (const SweepArg& v : HostileNumbers(true)) {
            SweepArgs call = ordinary;
            for (size_t i = from; i < letters.size(); ++i)
                if (!lettered || letters[i] == 'N' || (letters[i] >= '0' && letters[i] <= '9')) call[i] = v;
            calls.push_back(call);
        }
    }
    // Each set once (the object itself among the hostile objects, or a set
    // with its last argument left off, can repeat the ordinary set).
    std::vector<SweepArgs> once;
    std::set<std::string> seen;
    for (SweepArgs& call : calls)
        if (seen.insert(DescribeArgs(call)).second) once.push_back(std::move(call));
    return once;
}

SweepArgs SweepOrdinaryCall(const std::string& letters, bool method) {
    return SweepCallsFor(letters, method, false).front();
}

std::string DescribeArgs(const SweepArgs& args) {
    std::string out = "(";
    for (size_t i = 0; i < args.size(); ++i) {
        if (i) out += ", ";
        const SweepArg& a = args[i];
        char number[40];
        switch (a.kind) {
            case SweepArg::NIL: out += "nil"; break;
            case SweepArg::NUMBER:
                if (std::isnan(a.number)) out += "nan";
                else if (std::isinf(a.number)) out += a.number > 0 ? "inf" : "-inf";
                else {
                    std::snprintf(number, sizeof number, "%.17g", a.number);
                    out += number;
                }
                break;
            case SweepArg::TRUE_: out += "true"; break;
            case SweepArg::FALSE_: out += "false"; break;
            case SweepArg::TEXT: out += "\"sweep\""; break;
            case SweepArg::EMPTY_TEXT: out += "\"\""; break;
            case SweepArg::BIG_TEXT: out += "<1 MiB string>"; break;
            case SweepArg::BAD_TEXT: out += "<string with NUL and invalid UTF-8>"; break;
            case SweepArg::SELF: out += "<self>"; break;
            case SweepArg::STALE: out += "<stale object>"; break;
            case SweepArg::OTHER: out += "<object of another class>"; break;
            case SweepArg::TABLE: out += "{}"; break;
            case SweepArg::SELF_TABLE: out += "<table containing itself>"; break;
            case SweepArg::FIELD_TABLE:
                if (std::isnan(a.number)) out += "<table whose every field is nan>";
                else {
                    std::snprintf(number, sizeof number, "<table whose every field is %.17g>", a.number);
                    out += number;
                }
                break;
            case SweepArg::FUNCTION: out += "<function>"; break;
            case SweepArg::RAISING: out += "<function that raises>"; break;
            case SweepArg::THREAD: out += "<coroutine>"; break;
            case SweepArg::LIGHT: out += "<light userdata>"; break;
        }
    }
    return out + ")";
}
