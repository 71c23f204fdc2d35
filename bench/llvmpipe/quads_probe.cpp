// quads_probe: N moving 16x16 textured quads a frame in a 1280x720 window,
// drawn the way the engine's sprite batches are (an indexed triangle list,
// two triangles a quad, premultiplied blending, texture * colour), with a
// switch for each thing the software rasteriser's fast path for
// axis-aligned rectangles depends on. Prints the wall time per frame over
// the timed frames and can write the last frame's pixels out, so that two
// settings can be compared pixel for pixel. Stand-alone (SDL2 + OpenGL 3.3
// core), built and run by run.sh; see README.md for what it showed.
#include <SDL2/SDL.h>
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <time.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1280, kHeight = 720, kSide = 16;
// The most indices one draw may have for the rasteriser to see its quads
// as rectangles: its vertex stage hands on longer draws in pieces of 1023.
constexpr int kRectRun = 170;

// The value of the last `name value` pair on the command line, else `def`.
const char* Opt(int argc, char** argv, const char* name, const char* def) {
    const char* found = def;
    for (int i = 1; i + 1 < argc; ++i)
        if (!strcmp(argv[i], name)) found = argv[i + 1];
    return found;
}

double Now() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

GLuint Compile(GLenum type, const char* src) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        fprintf(stderr, "shader: %s\n", log);
        exit(1);
    }
    return s;
}

const char* const kVertex =
    "#version 330 core\n"
    "layout(location=0) in vec2 pos; layout(location=1) in vec2 uv; layout(location=2) in vec4 col;\n"
    "out vec2 vUV; out vec4 vCol;\n"
    "void main() { vUV = uv; vCol = col; gl_Position = vec4(pos.x / 640.0 - 1.0, 1.0 - pos.y / 360.0, 0.0, 1.0); "
    "}\n";
const char* const kModulate =
    "#version 330 core\n"
    "in vec2 vUV; in vec4 vCol; uniform sampler2D t; out vec4 o;\n"
    "void main() { o = texture(t, vUV) * vCol; }\n";
const char* const kTextureOnly =
    "#version 330 core\n"
    "in vec2 vUV; in vec4 vCol; uniform sampler2D t; out vec4 o;\n"
    "void main() { o = texture(t, vUV); }\n";

// A premultiplied 16x16 disc with a soft rim on a clear ground, in RGBA or
// BGRA byte order.
std::vector<unsigned char> Texels(bool bgra) {
    std::vector<unsigned char> texels(kSide * kSide * 4);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            float dx = x - 7.5f, dy = y - 7.5f, d = std::sqrt(dx * dx + dy * dy);
            float a = d < 6 ? 1.f : d < 8 ? (8 - d) / 2 : 0.f;
            unsigned char r = (unsigned char)(a * (x * 16)), g = (unsigned char)(a * (y * 16)),
                          b = (unsigned char)(a * 200), alpha = (unsigned char)(a * 255);
            unsigned char* p = &texels[(y * kSide + x) * 4];
            p[0] = bgra ? b : r;
            p[1] = g;
            p[2] = bgra ? r : b;
            p[3] = alpha;
        }
    return texels;
}

}  // namespace

int main(int argc, char** argv) {
    const int n = atoi(Opt(argc, argv, "-n", "10000"));
    const std::string draw = Opt(argc, argv, "-draw", "elements");  // elements | arrays (six vertices a quad)
    const int depth = atoi(Opt(argc, argv, "-depth", "16"));        // the window's depth bits
    const int stencil = atoi(Opt(argc, argv, "-stencil", "0"));     // and stencil bits
    const int alpha = atoi(Opt(argc, argv, "-alpha", "0"));         // and alpha bits
    const std::string blend = Opt(argc, argv, "-blend", "premul");  // none | premul | straight
    const std::string filter = Opt(argc, argv, "-filter", "ln");    // min, mag: n nearest, l linear
    const int clamp = atoi(Opt(argc, argv, "-clamp", "1"));         // GL_DEPTH_CLAMP
    const std::string layout = Opt(argc, argv, "-layout", "ub");    // colour as 4 bytes (ub) or 4 floats (f)
    const std::string tex = Opt(argc, argv, "-tex", "rgba");        // texel byte order uploaded
    const std::string shade = Opt(argc, argv, "-shade", "mod");     // mod: texture * colour; tex: texture
    const int batch = atoi(Opt(argc, argv, "-batch", "585"));       // quads a buffer upload (the engine's 585)
    // Draws of at most 170 quads, and a quad that reaches past the window
    // drawn in draws of its own (in order, so the picture is the same).
    const int split = atoi(Opt(argc, argv, "-split", "0"));
    // Sprites reach up to this many pixels past the right and bottom edges
    // (the engine's bench places them anywhere in 0..width, 0..height).
    const float spill = static_cast<float>(atof(Opt(argc, argv, "-spill", "0")));
    const int warm = atoi(Opt(argc, argv, "-warm", "30"));
    const int frames = atoi(Opt(argc, argv, "-frames", "200"));
    const char* shot = Opt(argc, argv, "-shot", "");  // the last frame's RGBA bytes, bottom row first

    SDL_Init(SDL_INIT_VIDEO);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depth);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, stencil);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, alpha);
    SDL_Window* win = SDL_CreateWindow("quads_probe", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL);
    if (!win || !SDL_GL_CreateContext(win)) {
        fprintf(stderr, "window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetSwapInterval(0);

    GLuint prog = glCreateProgram();
    glAttachShader(prog, Compile(GL_VERTEX_SHADER, kVertex));
    glAttachShader(prog, Compile(GL_FRAGMENT_SHADER, shade == "tex" ? kTextureOnly : kModulate));
    glLinkProgram(prog);
    glUseProgram(prog);

    const std::vector<unsigned char> texels = Texels(tex == "bgra");
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSide, kSide, 0, tex == "bgra" ? GL_BGRA : GL_RGBA, GL_UNSIGNED_BYTE,
                 texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter[0] == 'l' ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter[1] == 'l' ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    if (clamp) glEnable(GL_DEPTH_CLAMP);
    if (blend == "premul") {
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else if (blend == "straight") {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }

    const bool bytes = layout == "ub", arrays = draw == "arrays";
    const int stride = bytes ? 20 : 32, perQuad = arrays ? 6 : 4;
    GLuint vao = 0, vbo = 0, ibo = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    for (GLuint a = 0; a < 3; ++a) glEnableVertexAttribArray(a);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, (void*)0);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, (void*)8);
    if (bytes) glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, (void*)16);
    else glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, (void*)16);
    // The engine's order: top-left, bottom-left, bottom-right; top-left,
    // bottom-right, top-right.
    std::vector<unsigned short> idx(batch * 6);
    for (int q = 0; q < batch; ++q) {
        const unsigned short b = static_cast<unsigned short>(q * 4);
        const unsigned short quad[6] = {b, static_cast<unsigned short>(b + 1), static_cast<unsigned short>(b + 2),
                                        b, static_cast<unsigned short>(b + 2), static_cast<unsigned short>(b + 3)};
        memcpy(&idx[q * 6], quad, sizeof quad);
    }
    glGenBuffers(1, &ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, idx.size() * 2, idx.data(), GL_STATIC_DRAW);

    const float maxX = kWidth - kSide + spill, maxY = kHeight - kSide + spill;
    std::vector<float> px(n), py(n), vx(n), vy(n);
    srand(7);
    for (int i = 0; i < n; ++i) {
        px[i] = rand() % 100000 / 100000.f * maxX;
        py[i] = rand() % 100000 / 100000.f * maxY;
        vx[i] = (rand() % 200 - 100) / 37.f;
        vy[i] = (rand() % 200 - 100) / 37.f;
    }
    std::vector<unsigned char> verts(static_cast<size_t>(n) * perQuad * stride);
    auto put = [&](unsigned char* p, float x, float y, float u, float v) {
        const float f[4] = {x, y, u, v};
        memcpy(p, f, 16);
        if (bytes) {
            const unsigned char c[4] = {255, 255, 255, 255};
            memcpy(p + 16, c, 4);
        } else {
            const float c[4] = {1, 1, 1, 1};
            memcpy(p + 16, c, 16);
        }
    };
    auto outside = [&](int i) { return px[i] + kSide > kWidth || py[i] + kSide > kHeight || px[i] < 0 || py[i] < 0; };

    double t0 = 0;
    for (int frame = 0; frame < warm + frames; ++frame) {
        if (frame == warm) t0 = Now();
        SDL_Event e;
        while (SDL_PollEvent(&e)) {}
        for (int i = 0; i < n; ++i) {
            px[i] += vx[i];
            py[i] += vy[i];
            if (px[i] < 0 || px[i] > maxX) vx[i] = -vx[i];
            if (py[i] < 0 || py[i] > maxY) vy[i] = -vy[i];
            const float x0 = px[i], y0 = py[i], x1 = x0 + kSide, y1 = y0 + kSide;
            unsigned char* p = &verts[static_cast<size_t>(i) * perQuad * stride];
            put(p, x0, y0, 0, 0);
            put(p + stride, x0, y1, 0, 1);
            put(p + 2 * stride, x1, y1, 1, 1);
            if (arrays) {
                put(p + 3 * stride, x0, y0, 0, 0);
                put(p + 4 * stride, x1, y1, 1, 1);
                put(p + 5 * stride, x1, y0, 1, 0);
            } else {
                put(p + 3 * stride, x1, y0, 1, 0);
            }
        }
        glClearColor(0.1f, 0.2f, 0.3f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        for (int q = 0; q < n; q += batch) {
            const int k = n - q < batch ? n - q : batch;
            glBufferData(GL_ARRAY_BUFFER, static_cast<size_t>(k) * perQuad * stride,
                         &verts[static_cast<size_t>(q) * perQuad * stride], GL_STREAM_DRAW);
            if (arrays) {
                glDrawArrays(GL_TRIANGLES, 0, k * 6);
            } else if (!split) {
                glDrawElements(GL_TRIANGLES, k * 6, GL_UNSIGNED_SHORT, nullptr);
            } else {
                for (int a = 0; a < k;) {
                    const bool out = outside(q + a);
                    int b = a + 1;
                    while (b < k && b - a < kRectRun && outside(q + b) == out) ++b;
                    glDrawElements(GL_TRIANGLES, (b - a) * 6, GL_UNSIGNED_SHORT, (void*)(static_cast<size_t>(a) * 12));
                    a = b;
                }
            }
        }
        if (*shot && frame == warm + frames - 1) {
            std::vector<unsigned char> pixels(kWidth * kHeight * 4);
            glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            if (FILE* f = fopen(shot, "wb")) {
                fwrite(pixels.data(), 1, pixels.size(), f);
                fclose(f);
            }
        }
        SDL_GL_SwapWindow(win);
    }
    printf("%.2f ms/frame\n", (Now() - t0) * 1000 / frames);
    return 0;
}
