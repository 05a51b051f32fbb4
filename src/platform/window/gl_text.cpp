/*
 * Rasterizes strings with SDL_ttf and keeps the results as OpenGL textures. A request is looked up
 * by its text, size, weight and width; a miss goes through the font for that size and weight, then
 * a surface, then an upload. Requests stamp entries with a frame counter that EndFrame advances
 * and compares, so EndFrame belongs once per drawn frame. The OpenGL context must be current for
 * uploads, eviction and destruction.
 */
#include "platform/window/gl_text.h"

#include <algorithm>
#include <filesystem>

#include <fmt/format.h>

#include "platform/base/log.h"
#include "platform/window/window_libraries.h"

namespace grell::window {

TextCache::TextCache() {
    if (Status libraries = OpenWindowLibraries(); !libraries) {
        Log::Error(fmt::format("Window: {}; texts are not drawn", libraries.error()), "window");
        return;
    }
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
        Log::Error(fmt::format("Window: the font library did not start ({}); texts are not drawn", TTF_GetError()),
                   "window");
        return;
    }
    std::error_code error;
    if (!std::filesystem::exists(kFontFile, error)) {
        Log::Error(fmt::format("Window: no font at {} (the fonts-dejavu-core package); texts are not drawn", kFontFile),
                   "window");
        return;
    }
    // Any early return above leaves this false, and Get then answers null before reaching the font
    // library.
    ready_ = true;
}

TextCache::~TextCache() {
    for (auto& [key, entry] : entries_) glDeleteTextures(1, &entry.texture.texture);
    for (auto& [key, font] : fonts_)
        if (font) TTF_CloseFont(font);
}

TTF_Font* TextCache::Font(int pixels, bool bold) {
    const auto key = std::pair{pixels, bold};
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    TTF_Font* font = TTF_OpenFont(bold ? kBoldFontFile : kFontFile, pixels);
    if (!font && bold) font = TTF_OpenFont(kFontFile, pixels);
    if (!font) Log::Error(fmt::format("Window: the font did not open at {} px ({})", pixels, TTF_GetError()), "window");
    // A failed open is stored as null too, so the same size and weight is neither tried nor logged
    // again.
    fonts_[key] = font;
    return font;
}

const TextTexture* TextCache::Get(const std::string& text, int pixels, bool bold, int wrapWidth) {
    if (!ready_ || text.empty()) return nullptr;
    // Clamped before the key is built, so requests for 300 and 256 pixels share one entry.
    pixels = std::clamp(pixels, 4, 256);
    auto key = std::tuple{text, pixels, bold, std::max(0, wrapWidth)};
    if (auto it = entries_.find(key); it != entries_.end()) {
        it->second.lastUsed = frame_;
        return &it->second.texture;
    }
    TTF_Font* font = Font(pixels, bold);
    if (!font) return nullptr;
    const SDL_Color white{255, 255, 255, 255};
    SDL_Surface* drawn =
        TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), white, static_cast<Uint32>(std::max(0, wrapWidth)));
    if (!drawn) return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(drawn, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(drawn);
    if (!rgba) return nullptr;
    TextTexture made;
    made.width = rgba->w;
    made.height = rgba->h;
    glGenTextures(1, &made.texture);
    glBindTexture(GL_TEXTURE_2D, made.texture);
    // The pitch is in bytes and the row length in pixels of 4 bytes; without it, padded rows would
    // shear the image. It is set back to 0 below because it is context state that later uploads
    // would inherit.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rgba->pitch / 4);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rgba->w, rgba->h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba->pixels);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    SDL_FreeSurface(rgba);
    Entry& entry = entries_[std::move(key)];
    entry.texture = made;
    entry.lastUsed = frame_;
    // Map entries do not move, so the pointer holds while other texts are added, until EndFrame
    // drops this one.
    return &entry.texture;
}

void TextCache::EndFrame(int frames) {
    ++frame_;
    for (auto it = entries_.begin(); it != entries_.end();) {
        // With 120 frames, a text last used at frame 10 survives frame 130 (120 is not greater)
        // and goes at 131.
        if (frame_ - it->second.lastUsed > static_cast<std::uint64_t>(frames)) {
            glDeleteTextures(1, &it->second.texture.texture);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace grell::window
