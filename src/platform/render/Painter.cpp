#include "platform/render/Painter.h"

#include "platform/log/Log.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {
namespace {

// Nearer than this (in world units in front of the camera) an item counts as behind it.
constexpr float NearPlane = 0.05f;
// Projected items reaching this far off the output are dropped: the rasteriser's fixed-point
// maths is not made for such coordinates, and nothing of them would show.
constexpr float FarOffscreenPixels = 20000.0f;

Uint8 ToByte(float v) {
    if (!(v > 0.0f)) return 0;
    if (v >= 1.0f) return 255;
    return static_cast<Uint8>(std::lround(v * 255.0f));
}

SDL_Color ToSdl(const glm::vec4& c) { return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }

SDL_BlendMode BlendFor(const SDL_Color& c) {
    // Opaque shapes skip blending: the software rasteriser blends through a scratch surface.
    return c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
}

// Rotates a canvas point about `centre`; positive degrees turn counter-clockwise on screen.
glm::vec2 Rotate(glm::vec2 p, glm::vec2 centre, float cosA, float sinA) {
    const glm::vec2 d = p - centre;
    return {centre.x + d.x * cosA + d.y * sinA, centre.y - d.x * sinA + d.y * cosA};
}

SDL_Rect ToRect(const Letterbox& box) {
    return {static_cast<int>(box.origin.x), static_cast<int>(box.origin.y), static_cast<int>(box.size.x),
            static_cast<int>(box.size.y)};
}

} // namespace

Painter::Painter(SDL_Renderer* renderer, std::string fontDirectory)
    : renderer_(renderer), fonts_(std::move(fontDirectory)), texts_(renderer, fonts_) {}

void Painter::Paint(const DrawList& list, int outputWidth, int outputHeight) {
    const glm::vec2 output(static_cast<float>(std::max(outputWidth, 0)), static_cast<float>(std::max(outputHeight, 0)));
    const Letterbox box = Letterbox::Fit(list.canvasSize, output);
    const SDL_Color clear = ToSdl(list.clearColor);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    const bool letterboxed = !box.FillsOutput(output);
    const SDL_Rect viewport = ToRect(box);
    if (letterboxed) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, 255);
        SDL_RenderFillRect(renderer_, &viewport);
        SDL_RenderSetClipRect(renderer_, &viewport);
    } else {
        SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, 255);
        SDL_RenderClear(renderer_);
    }
    if (box.size.x > 0.0f && box.size.y > 0.0f) {
        PaintWorld(list, box);
        PaintScreen(list, box);
        Flush();
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    texts_.EndFrame();
}

void Painter::PaintWorld(const DrawList& list, const Letterbox& box) {
    order_.clear();
    for (std::size_t i = 0; i < list.world.size(); ++i) {
        const WorldItem& item = list.world[i];
        if (!item.mesh || item.mesh->indices.empty()) continue;
        order_.push_back({std::isnan(item.depth) ? 0.0f : item.depth, item.sortingOrder, static_cast<uint32_t>(i)});
    }
    // The index as last key keeps equal items in list order without stable_sort's scratch buffer.
    std::sort(order_.begin(), order_.end(), [](const SortKey& a, const SortKey& b) {
        if (a.depth != b.depth) return a.depth > b.depth;
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
        return a.index < b.index;
    });

    const CameraView& camera = list.camera;
    const glm::quat rotation = glm::length(camera.rotation) > 1e-6f ? glm::normalize(camera.rotation)
                                                                    : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    const glm::mat3 toView = glm::mat3_cast(glm::conjugate(rotation));
    const float fov = std::clamp(std::isnan(camera.verticalFovDegrees) ? 60.0f : camera.verticalFovDegrees, 1.0f, 179.0f);
    const float focal = box.size.y * 0.5f / std::tan(glm::radians(fov) * 0.5f);
    const glm::vec2 centre = box.origin + box.size * 0.5f;
    const glm::vec2 lowLimit = box.origin - FarOffscreenPixels;
    const glm::vec2 highLimit = box.origin + box.size + FarOffscreenPixels;

    for (const SortKey& key : order_) {
        const WorldItem& item = list.world[key.index];
        const Mesh& mesh = *item.mesh;
        const SDL_Color color = ToSdl(item.color);
        if (color.a == 0 || !ValidMesh(mesh.vertices, mesh.indices)) continue;
        BeginShape(BlendFor(color));
        // Mesh points have z = 0, so two columns of the model matrix and its translation suffice.
        const glm::vec3 axisX = toView * glm::vec3(item.model[0]);
        const glm::vec3 axisY = toView * glm::vec3(item.model[1]);
        const glm::vec3 offset = toView * (glm::vec3(item.model[3]) - camera.position);
        const std::size_t start = vertices_.size();
        glm::vec2 low(std::numeric_limits<float>::max()), high(std::numeric_limits<float>::lowest());
        bool drawable = true;
        for (const glm::vec2& v : mesh.vertices) {
            const glm::vec3 p = axisX * v.x + axisY * v.y + offset;
            if (!(p.z > NearPlane)) {
                drawable = false; // behind the camera, at least in part
                break;
            }
            const glm::vec2 pixel = centre + glm::vec2(p.x, -p.y) * (focal / p.z);
            low = glm::min(low, pixel);
            high = glm::max(high, pixel);
            AddVertex(pixel, color);
        }
        const bool outside = high.x < box.origin.x || high.y < box.origin.y || low.x > box.origin.x + box.size.x ||
                             low.y > box.origin.y + box.size.y;
        const bool tooFar = glm::any(glm::lessThan(low, lowLimit)) || glm::any(glm::greaterThan(high, highLimit));
        if (!drawable || outside || tooFar || std::isnan(low.x + low.y + high.x + high.y)) {
            vertices_.resize(start);
            continue;
        }
        const int base = static_cast<int>(start);
        for (uint32_t index : mesh.indices) indices_.push_back(base + static_cast<int>(index));
    }
}

void Painter::PaintScreen(const DrawList& list, const Letterbox& box) {
    for (const ScreenItem& item : list.screen) {
        const SDL_Color color = ToSdl(item.color);
        if (color.a == 0) continue;
        if (item.kind == ScreenItem::Kind::Text) {
            PaintText(item, box);
            continue;
        }
        const float radians = glm::radians(item.rotationDegrees);
        const float cosA = std::cos(radians), sinA = std::sin(radians);
        const glm::vec2 centre = item.position + item.size * 0.5f;
        auto place = [&](glm::vec2 canvasPoint) {
            if (item.rotationDegrees != 0.0f) canvasPoint = Rotate(canvasPoint, centre, cosA, sinA);
            return box.ToPixel(canvasPoint);
        };
        switch (item.kind) {
        case ScreenItem::Kind::Rect: {
            if (!(item.size.x > 0.0f && item.size.y > 0.0f)) break;
            BeginShape(BlendFor(color));
            const glm::vec2 p = item.position, s = item.size;
            const int a = AddVertex(place(p), color);
            const int b = AddVertex(place({p.x + s.x, p.y}), color);
            const int c = AddVertex(place(p + s), color);
            const int d = AddVertex(place({p.x, p.y + s.y}), color);
            AddTriangle(a, b, c);
            AddTriangle(a, c, d);
            break;
        }
        case ScreenItem::Kind::RoundedRect: {
            if (!(item.size.x > 0.0f && item.size.y > 0.0f)) break;
            const float r = std::clamp(item.cornerRadius, 0.0f, std::min(item.size.x, item.size.y) * 0.5f);
            const float radiusPixels = r * box.scale;
            const int segments = std::clamp(static_cast<int>(radiusPixels * 0.5f) + 2, 2, 16);
            BeginShape(BlendFor(color));
            const int middle = AddVertex(place(centre), color);
            const glm::vec2 p = item.position, s = item.size;
            // Corner centres clockwise on screen from the top right; y grows downwards.
            const glm::vec2 corners[4] = {{p.x + s.x - r, p.y + r}, {p.x + s.x - r, p.y + s.y - r},
                                          {p.x + r, p.y + s.y - r}, {p.x + r, p.y + r}};
            const int first = static_cast<int>(vertices_.size());
            for (int corner = 0; corner < 4; ++corner) {
                const float startAngle = std::numbers::pi_v<float> * (0.5f * static_cast<float>(corner) - 0.5f);
                for (int i = 0; i <= segments; ++i) {
                    const float angle = startAngle + std::numbers::pi_v<float> * 0.5f * static_cast<float>(i) /
                                                         static_cast<float>(segments);
                    AddVertex(place(corners[corner] + r * glm::vec2(std::cos(angle), std::sin(angle))), color);
                }
            }
            AddFan(middle, first, static_cast<int>(vertices_.size()) - first);
            break;
        }
        case ScreenItem::Kind::Circle: {
            const float r = item.size.x;
            if (!(r > 0.0f)) break;
            const int segments = std::clamp(static_cast<int>(r * box.scale) + 8, 12, 96);
            BeginShape(BlendFor(color));
            const int middle = AddVertex(box.ToPixel(item.position), color);
            const int first = static_cast<int>(vertices_.size());
            for (int i = 0; i < segments; ++i) {
                const float angle = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(segments);
                AddVertex(box.ToPixel(item.position + r * glm::vec2(std::cos(angle), std::sin(angle))), color);
            }
            AddFan(middle, first, segments);
            break;
        }
        case ScreenItem::Kind::Mesh: {
            if (item.indices.empty() || !ValidMesh(item.vertices, item.indices)) break;
            BeginShape(BlendFor(color));
            const int base = static_cast<int>(vertices_.size());
            for (const glm::vec2& v : item.vertices) AddVertex(box.ToPixel(v), color);
            for (uint32_t index : item.indices) indices_.push_back(base + static_cast<int>(index));
            break;
        }
        case ScreenItem::Kind::Text: break;
        }
    }
}

void Painter::PaintText(const ScreenItem& item, const Letterbox& box) {
    const SDL_Color c = ToSdl(item.color);
    const uint32_t rgba = (uint32_t{c.r} << 24) | (uint32_t{c.g} << 16) | (uint32_t{c.b} << 8) | c.a;
    const float size = item.fontSize * box.scale;
    if (!(size >= 1.0f) || item.text.empty()) return;
    const int pixelSize = static_cast<int>(std::lround(std::min(size, 1024.0f)));
    const TextCache::Entry* entry = texts_.Get(item.text, pixelSize, item.bold, rgba, item.align);
    if (!entry) return;
    Flush(); // the text must cover what came before it in the list
    const glm::vec2 topLeft = box.ToPixel(item.position);
    const glm::vec2 extent = item.size * box.scale;
    const float w = static_cast<float>(entry->width), h = static_cast<float>(entry->height);
    float x = topLeft.x + (extent.x - w) * 0.5f;
    if (item.align == TextAlign::Left) x = topLeft.x;
    if (item.align == TextAlign::Right) x = topLeft.x + extent.x - w;
    const SDL_FRect target{std::round(x), std::round(topLeft.y + (extent.y - h) * 0.5f), w, h};
    if (item.rotationDegrees == 0.0f) {
        SDL_RenderCopyF(renderer_, entry->texture, nullptr, &target);
    } else {
        const SDL_FPoint pivot{topLeft.x + extent.x * 0.5f - target.x, topLeft.y + extent.y * 0.5f - target.y};
        SDL_RenderCopyExF(renderer_, entry->texture, nullptr, &target, -item.rotationDegrees, &pivot, SDL_FLIP_NONE);
    }
}

void Painter::BeginShape(SDL_BlendMode blend) {
    if (blend != batchBlend_ && !indices_.empty()) Flush();
    batchBlend_ = blend;
}

int Painter::AddVertex(glm::vec2 pixel, SDL_Color color) {
    vertices_.push_back({{pixel.x, pixel.y}, color, {0.0f, 0.0f}});
    return static_cast<int>(vertices_.size()) - 1;
}

void Painter::AddTriangle(int a, int b, int c) {
    indices_.push_back(a);
    indices_.push_back(b);
    indices_.push_back(c);
}

void Painter::AddFan(int centre, int first, int count) {
    for (int i = 0; i < count; ++i) AddTriangle(centre, first + i, first + (i + 1) % count);
}

void Painter::Flush() {
    if (!indices_.empty()) {
        SDL_SetRenderDrawBlendMode(renderer_, batchBlend_);
        if (SDL_RenderGeometry(renderer_, nullptr, vertices_.data(), static_cast<int>(vertices_.size()),
                               indices_.data(), static_cast<int>(indices_.size())) != 0 &&
            !reportedBadMesh_) {
            reportedBadMesh_ = true;
            Log::Error(std::string("Triangles could not be drawn: ") + SDL_GetError());
        }
    }
    vertices_.clear();
    indices_.clear();
}

bool Painter::ValidMesh(const std::vector<glm::vec2>& vertices, const std::vector<uint32_t>& indices) {
    bool valid = indices.size() % 3 == 0;
    for (std::size_t i = 0; valid && i < indices.size(); ++i) valid = indices[i] < vertices.size();
    if (!valid && !reportedBadMesh_) {
        reportedBadMesh_ = true;
        Log::Error("A mesh whose indices do not make whole triangles of its vertices is not drawn");
    }
    return valid;
}

} // namespace engine
