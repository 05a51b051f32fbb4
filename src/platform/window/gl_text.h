#pragma once
// Texts as textures: SDL_ttf draws a text in white (wrapped to a width when given) with the
// interface's font, and the cache keeps one OpenGL texture per text, size, weight and width until it
// has not been drawn for a while. The colour is the drawing's, so a text that changes colour
// keeps its texture.
#include <cstdint>
#include <map>
#include <string>
#include <tuple>

#include "platform/window/gl.h"

typedef struct _TTF_Font TTF_Font;

namespace grell::window {

// The font of the interface: DejaVu Sans of Debian's fonts-dejavu-core.
inline constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* kBoldFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

struct TextTexture {
    GLuint texture = 0;
    int width = 0;  // pixels
    int height = 0;
};

class TextCache {
public:
    TextCache();
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // False when the font library or the font file is missing (the reason is logged once); texts
    // are then not drawn.
    bool ready() const { return ready_; }
    // The texture of `text` at `pixels` pixels high, wrapped at `wrapWidth` pixels (0: one line
    // per line break). None for an empty text.
    const TextTexture* Get(const std::string& text, int pixels, bool bold, int wrapWidth);
    // Drops the textures not asked for in the last `frames` calls of EndFrame.
    void EndFrame(int frames = 120);
    std::size_t size() const { return entries_.size(); }

private:
    TTF_Font* Font(int pixels, bool bold);

    struct Entry {
        TextTexture texture;
        std::uint64_t lastUsed = 0;
    };
    bool ready_ = false;
    std::uint64_t frame_ = 0;
    std::map<std::tuple<std::string, int, bool, int>, Entry> entries_;
    std::map<std::pair<int, bool>, TTF_Font*> fonts_;
};

}  // namespace grell::window
