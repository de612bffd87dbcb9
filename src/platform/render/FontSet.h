#pragma once
#include <cstddef>
#include <map>
#include <string>
#include <utility>

typedef struct _TTF_Font TTF_Font;

namespace engine {

// The game's two faces (regular and bold) at whatever pixel sizes are asked for. The files are
// read once; sized fonts are opened from memory as needed.
class FontSet {
public:
    static constexpr const char* DefaultDirectory = "/usr/share/fonts/truetype/dejavu";
    static constexpr const char* RegularFile = "DejaVuSans.ttf";
    static constexpr const char* BoldFile = "DejaVuSans-Bold.ttf";

    explicit FontSet(std::string directory = DefaultDirectory);
    ~FontSet();
    FontSet(const FontSet&) = delete;
    FontSet& operator=(const FontSet&) = delete;

    // Null when no font could be loaded; that is logged once, and text is then not drawn. A missing
    // bold face falls back to the regular one.
    TTF_Font* Get(int pixelSize, bool bold);

private:
    void Load();

    std::string directory_;
    bool loaded_ = false;
    void* regularData_ = nullptr;
    std::size_t regularSize_ = 0;
    void* boldData_ = nullptr;
    std::size_t boldSize_ = 0;
    std::map<std::pair<int, bool>, TTF_Font*> fonts_;
};

} // namespace engine
