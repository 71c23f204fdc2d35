// Formatted reading over the jb_ stdio layer. Fields are collected one
// character at a time with jb_fgetc (so archive streams and real files read
// alike) and each field is converted by the C runtime's sscanf.
#include <cctype>
#include <cstring>
#include <string>

#include "jb-vfs/JBVfsStdio.h"

namespace {

const int kMaxWidth = 1 << 20;

void GiveBack(JBVfsFile* f, int k) {
    if (k > 0) jb_fseek(f, -k, SEEK_CUR);
}

bool IsFloatConversion(char c) { return c == 'e' || c == 'f' || c == 'g' || c == 'E' || c == 'G'; }

// Collects a floating-point field: sign, digits, '.', digits, 'e', sign,
// digits. Returns the number of characters read beyond the field.
int CollectFloat(JBVfsFile* f, int width, std::string& out) {
    enum { kSign, kInt, kFrac, kExpSign, kExp } state = kSign;
    for (;;) {
        if (width > 0 && int(out.size()) >= width) return 0;
        int c = jb_fgetc(f);
        if (c == EOF) return 0;
        bool take = false;
        switch (state) {
            case kSign:
                if (c == '+' || c == '-') {
                    take = true;
                    state = kInt;
                    break;
                }
                state = kInt;
                [[fallthrough]];
            case kInt:
                if (isdigit(c)) {
                    take = true;
                } else if (c == '.') {
                    take = true;
                    state = kFrac;
                } else if (c == 'e') {
                    take = true;
                    state = kExpSign;
                }
                break;
            case kFrac:
                if (isdigit(c)) {
                    take = true;
                } else if (c == 'e') {
                    take = true;
                    state = kExpSign;
                }
                break;
            case kExpSign:
                if (c == '+' || c == '-' || isdigit(c)) {
                    take = true;
                    state = kExp;
                }
                break;
            case kExp: take = isdigit(c) != 0; break;
        }
        if (!take) return 1;
        out += char(c);
    }
}

int CollectHex(JBVfsFile* f, int width, std::string& out) {
    for (;;) {
        if (width > 0 && int(out.size()) >= width) return 0;
        int c = jb_fgetc(f);
        if (c == EOF) return 0;
        bool prefix = (c == 'x' || c == 'X') && out == "0";
        if (!isxdigit(c) && !prefix) return 1;
        out += char(c);
    }
}

int CollectInteger(JBVfsFile* f, int width, std::string& out) {
    for (;;) {
        if (width > 0 && int(out.size()) >= width) return 0;
        int c = jb_fgetc(f);
        if (c == EOF) return 0;
        if (!(c == '+' || c == '-' || isdigit(c))) return 1;
        out += char(c);
    }
}

}  // namespace

int jb_vfscanf(JBVfsFile* f, const char* format, va_list args) {
    if (!f || !format) return 0;
    int count = 0;
    const char* p = format;
    while (*p) {
        if (jb_feof(f)) break;
        if (*p != '%') {
            // A literal piece: every character must come as written.
            const char* end = strchr(p, '%');
            if (!end) end = p + strlen(p);
            for (; p < end; ++p) {
                int c = jb_fgetc(f);
                if (c != (unsigned char)*p) {
                    if (c != EOF) GiveBack(f, 1);
                    return count;
                }
            }
            continue;
        }

        // A conversion: '%', optional '*', optional width, optional length
        // modifier (h, hh, l, ll, L: "%lf" is how numbers are read), letter.
        ++p;
        bool suppress = false;
        if (*p == '*') {
            suppress = true;
            ++p;
        }
        int width = 0;
        while (isdigit((unsigned char)*p)) {
            width = width * 10 + (*p - '0');
            if (width > kMaxWidth) width = kMaxWidth;
            ++p;
        }
        std::string length;
        while ((*p == 'h' || *p == 'l' || *p == 'L') && length.size() < 2) length += *p++;
        char conv = *p;
        if (!conv) break;
        ++p;

        if (conv == 's') {
            char* dest = suppress ? nullptr : va_arg(args, char*);
            int stored = 0;
            for (;;) {
                if (width > 0 && stored >= width) break;
                int c = jb_fgetc(f);
                if (c == EOF) break;
                if (c == 0 || c == '\t' || c == '\n' || c == ' ') {
                    GiveBack(f, 1);
                    break;
                }
                if (dest) dest[stored] = char(c);
                ++stored;
            }
            // Terminated, as a C string field must be.
            if (dest) dest[stored] = '\0';
            if (dest && stored > 0) ++count;
            continue;
        }

        std::string field;
        int lookahead = 0;
        if (conv == 'c') {
            int n = width > 0 ? width : 1;
            for (int i = 0; i < n; ++i) {
                int c = jb_fgetc(f);
                if (c == EOF) break;
                field += char(c);
            }
        } else if (IsFloatConversion(conv)) {
            lookahead = CollectFloat(f, width, field);
        } else if (conv == 'x' || conv == 'X') {
            lookahead = CollectHex(f, width, field);
        } else if (conv == 'd' || conv == 'o' || conv == 'u') {
            lookahead = CollectInteger(f, width, field);
        } else {
            break;  // not a conversion this reader knows: the scan ends
        }
        GiveBack(f, lookahead);

        // Only this one conversion goes to sscanf, so it never looks for
        // arguments that were not passed.
        std::string one = "%";
        if (suppress) one += '*';
        if (width > 0) one += std::to_string(width);
        one += length;
        one += conv;
        int r;
        if (suppress) {
            r = sscanf(field.c_str(), one.c_str());
            if (r == EOF) break;
        } else {
            void* dest = va_arg(args, void*);
            r = sscanf(field.c_str(), one.c_str(), dest);
            if (r != 1) break;
            ++count;
        }
    }
    return count;
}

int jb_fscanf(JBVfsFile* f, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int r = jb_vfscanf(f, format, args);
    va_end(args);
    return r;
}
