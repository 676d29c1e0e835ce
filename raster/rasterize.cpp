// The draw loop over the sorted draw list, the render-type table and the lens flares.
#include "raster/rasterize.h"

#include "core/engine_state.h"
#include "raster/clip.h"
#include "raster/fillers.h"
#include "raster/wire.h"
#include "raster/wire_scaled.h"

namespace vrk {
namespace {

struct RenderTypeEntry {
  int32_t type;
  RenderRoutines routines;
};

constexpr RenderTypeEntry kRenderTypes[] = {
    {RENDER_WIRE, {drawWireFace, nullptr, nullptr}},
    {RENDER_FLAT, {nearClipUV, clipPolygonUV, fillFlat}},
    {RENDER_TEXTURE, {nearClipUV, clipPolygonUV, fillTexture}},
    {RENDER_TEXTURE_PERSPECTIVE, {nearClipUV, clipPolygonPersp, fillPersp}},
    {RENDER_ENVMAP, {nearClipEnv, clipPolygonEnv, fillEnv}},
    {RENDER_TEXTURE_ADD, {nearClipUV, clipPolygonUV, fillTextureAdd}},
    {RENDER_TEXTURE_PERSPECTIVE_ADD, {nearClipUV, clipPolygonPersp, fillPerspAdd}},
    {RENDER_ENVMAP_ADD, {nearClipEnv, clipPolygonEnv, fillEnvAdd}},
    {RENDER_TEXTURE_ENVMAP, {nearClipUVEnv, clipPolygonUVEnv, fillTextureEnv}},
    {RENDER_TEXTURE_ENVMAP_ALT, {nearClipUVEnv, clipPolygonUVEnv, fillTextureEnv}},
    {RENDER_TEXTURE_MASK, {nearClipUV, clipPolygonUV, fillTextureMask}},
    {RENDER_TEXTURE_PERSPECTIVE_MASK, {nearClipUV, clipPolygonPersp, fillPerspMask}},
    {RENDER_WIRE_FOG, {drawWireFaceFog, nullptr, nullptr}},
    {RENDER_TEXTURE_FOG, {nearFarClipUV, clipPolygonUVFog, fillTextureFog}},
    {RENDER_TEXTURE_PERSPECTIVE_FOG, {nearFarClipUVFog, clipPolygonPerspFog, fillPerspFog}},
    {RENDER_TEXTURE_PERSPECTIVE_WIRE, {drawTexturedWireFace, nullptr, nullptr}},
};

// Flare corners: only u, v, sx and sy are read.
Vertex flareCorners[4];

// Flares are sampled from texel 1 to texel 254 in both directions.
constexpr float kFlareTexelMin = 1.0f;
constexpr float kFlareTexelMax = 254.0f;

void setFlareCorner(Vertex& corner, float sx, float sy, float u, float v) {
  corner.sx = sx;
  corner.sy = sy;
  corner.u = u;
  corner.v = v;
}

}  // namespace

const RenderRoutines* findRenderRoutines(int32_t type) {
  for (const RenderTypeEntry& entry : kRenderTypes) {
    if (entry.type == type) return &entry.routines;
  }
  return nullptr;
}

Texture* sceneTextureSlot(int32_t index) {
  const Scene* scene = currentScene;
  if (!scene || !scene->rawtext || index < 0 || index >= scene->nbrmaterial) return nullptr;
  return &scene->rawtext[index];
}

void dispatchFace(Face* face) {
  const Material& material = currentScene->material[face->materialIndex];
  renderType = material.renderType;
  // Textures and colour come from the material's own type, even under a forced type.
  if (renderType != RENDER_WIRE) {
    currentTexture = sceneTextureSlot(material.texture);
    secondTexture = sceneTextureSlot(material.texture2);
    if (renderType == RENDER_FLAT) flatColor = static_cast<uint16_t>(material.flatColor);
  }
  if (forceRenderType != 0) renderType = forcedRenderType;
  if (const RenderRoutines* routines = findRenderRoutines(renderType)) {
    faceProc = scaledLineRoutine(routines->face);
    if (routines->polygon) polygonProc = routines->polygon;
    if (routines->triangle) triangleProc = routines->triangle;
  }
  // A type outside the table before any face set the slots has nothing to draw with.
  if (!faceProc) return;
  const uint32_t callsBefore = fillerCalls;
  faceProc(face);
  if (fillerCalls != callsBefore) ++facesDrawn;
}

void drawFlare(OmniLight* light) {
  const float z = light->view[2];
  if (z < 1.0f || !polygonProc) return;
  const float s = light->radius1 / z * projectionScale * 0.5f;
  const float w = s * light->scaleX;
  const float h = s * light->scaleY;
  const float cx = light->sx;
  const float cy = light->sy;
  Vertex& a = flareCorners[0];
  Vertex& b = flareCorners[1];
  Vertex& c = flareCorners[2];
  Vertex& d = flareCorners[3];
  setFlareCorner(a, cx - w, cy - h, kFlareTexelMin, kFlareTexelMin);
  setFlareCorner(b, cx - w, cy + h, kFlareTexelMin, kFlareTexelMax);
  setFlareCorner(c, cx + w, cy + h, kFlareTexelMax, kFlareTexelMax);
  setFlareCorner(d, cx + w, cy - h, kFlareTexelMax, kFlareTexelMin);
  polygonProc(&a, &b, &c);
  polygonProc(&a, &c, &d);
}

void rasterizeScene() {
  fogScale = 255.0f / fogDistance;
  facesDrawn = 0;
  Scene* scene = currentScene;
  if (!scene || !scene->bsortBuffer1) return;
  for (int32_t i = scene->nbrsort - 1; i >= 0; --i) {
    SortItem* item = scene->bsortBuffer1[i].item;
    if (!item) continue;
    if (item->kind == kSortFace) {
      dispatchFace(faceOfSortItem(item));
    } else if (item->kind == kSortOmniLight) {
      OmniLight* light = omniOfSortItem(item);
      triangleProc = fillTextureAdd;
      polygonProc = clipPolygonUV;
      currentTexture = sceneTextureSlot(light->lensMap);
      drawFlare(light);
    }
  }
}

}  // namespace vrk
