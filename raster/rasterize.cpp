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

// The map of the rasterizer, mirrored in docs/raster.md: for each render type the face,
// polygon and triangle routine, and in the comment the span kernels the triangle routine runs
// (raster/texel_spans.h unless named) and the raster state it reads besides the view, the
// back buffer and its scratch vertices. No routine keeps a parameter block in static storage.
//
// The slots change during a frame: dispatchFace sets them for every face from this table
// (faceProc through scaledLineRoutine, so a bound remaster target gets the scaled line
// routines); the line types leave polygonProc and triangleProc as they were, except that
// type 50 sets them to clipPolygonPersp and fillPersp, which its nearClipUV calls; each lens
// flare sets them to clipPolygonUV and fillTextureAdd (rasterizeScene). A face whose type is
// outside the table draws with whatever the face or flare before it left. Inside a remaster
// frame screenWidth, screenHeight and backBuffer are those of the large target.
constexpr RenderTypeEntry kRenderTypes[] = {
    // lines: addLineRuns and the edge windows (raster/line_runs.h); lineIntensity
    {RENDER_WIRE, {drawWireFace, nullptr, nullptr}},
    // spanFill (span.cpp); flatColor
    {RENDER_FLAT, {nearClipUV, clipPolygonUV, fillFlat}},
    // copyTexels; currentTexture
    {RENDER_TEXTURE, {nearClipUV, clipPolygonUV, fillTexture}},
    // copyTexels per block of walkPerspRowBlocks (persp_rows.h); currentTexture
    {RENDER_TEXTURE_PERSPECTIVE, {nearClipUV, clipPolygonPersp, fillPersp}},
    // copyTexels by the environment coordinates; currentTexture
    {RENDER_ENVMAP, {nearClipEnv, clipPolygonEnv, fillEnv}},
    // addTexels; currentTexture (also the lens flares)
    {RENDER_TEXTURE_ADD, {nearClipUV, clipPolygonUV, fillTextureAdd}},
    // addTexels per block of walkPerspRowBlocks; currentTexture, drawingSkipped
    {RENDER_TEXTURE_PERSPECTIVE_ADD, {nearClipUV, clipPolygonPersp, fillPerspAdd}},
    // addTexels by the environment coordinates; currentTexture
    {RENDER_ENVMAP_ADD, {nearClipEnv, clipPolygonEnv, fillEnvAdd}},
    // copyTexelsPlusEnvironment (copyTexels without an environment map); currentTexture, secondTexture
    {RENDER_TEXTURE_ENVMAP, {nearClipUVEnv, clipPolygonUVEnv, fillTextureEnv}},
    {RENDER_TEXTURE_ENVMAP_ALT, {nearClipUVEnv, clipPolygonUVEnv, fillTextureEnv}},
    // maskTexels (copyTexels without a mask plane); currentTexture, the scene's textures
    {RENDER_TEXTURE_MASK, {nearClipUV, clipPolygonUV, fillTextureMask}},
    // maskTexels per block of walkPerspRowBlocks; as type 12
    {RENDER_TEXTURE_PERSPECTIVE_MASK, {nearClipUV, clipPolygonPersp, fillPerspMask}},
    // thick lines: addLineRuns and the stroke windows; lineIntensity, wireOffset, fogDistance
    {RENDER_WIRE_FOG, {drawWireFaceFog, nullptr, nullptr}},
    // spanIndexFog (span.cpp); currentTexture and its fog table, fogDistance, fogScale
    {RENDER_TEXTURE_FOG, {nearFarClipUV, clipPolygonUVFog, fillTextureFog}},
    // copyIndices per block into indexLine, then spanFogStepped (span.cpp); as type 22
    {RENDER_TEXTURE_PERSPECTIVE_FOG, {nearFarClipUVFog, clipPolygonPerspFog, fillPerspFog}},
    // fillPersp's spans, then type 0's lines; currentTexture, lineIntensity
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
