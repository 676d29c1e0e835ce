// Near, far and view-rectangle clipping (Sutherland-Hodgman) with fixed scratch arrays.
#include "raster/clip.h"

#include "core/engine_state.h"
#include "raster/raster_state.h"
#include "video/framebuffer.h"

namespace vrk {
namespace {

Vertex faceInput[kClipCapacity];   // the face's copied vertices; the far pass writes back here
Vertex faceOutput[kClipCapacity];  // result of the near pass
Vertex polygonA[kClipCapacity];    // view-rectangle passes alternate between these two
Vertex polygonB[kClipCapacity];

// Attributes carried through an intersection: a = p.a + (q.a - p.a) x t.
inline float interpolate(float p, float q, float t) { return p + (q - p) * t; }

struct CarryNothing {
  static void apply(Vertex&, const Vertex&, const Vertex&, float) {}
};
struct CarryTexels {
  static void apply(Vertex& out, const Vertex& p, const Vertex& q, float t) {
    out.u = interpolate(p.u, q.u, t);
    out.v = interpolate(p.v, q.v, t);
  }
};
struct CarryEnv {
  static void apply(Vertex& out, const Vertex& p, const Vertex& q, float t) {
    out.viewNormal[0] = interpolate(p.viewNormal[0], q.viewNormal[0], t);
    out.viewNormal[1] = interpolate(p.viewNormal[1], q.viewNormal[1], t);
  }
};
struct CarryTexelsEnv {
  static void apply(Vertex& out, const Vertex& p, const Vertex& q, float t) {
    CarryEnv::apply(out, p, q, t);
    CarryTexels::apply(out, p, q, t);
  }
};
struct CarryFog {
  static void apply(Vertex& out, const Vertex& p, const Vertex& q, float t) {
    out.intensity[3] = interpolate(p.intensity[3], q.intensity[3], t);
  }
};
struct CarryTexelsFog {
  static void apply(Vertex& out, const Vertex& p, const Vertex& q, float t) {
    CarryTexels::apply(out, p, q, t);
    CarryFog::apply(out, p, q, t);
  }
};
struct CarryPersp {
  static void apply(Vertex& out, const Vertex& p, const Vertex& q, float t) {
    out.spare[0] = interpolate(p.spare[0], q.spare[0], t);
    out.spare[1] = interpolate(p.spare[1], q.spare[1], t);
    out.spare[2] = interpolate(p.spare[2], q.spare[2], t);
  }
};
struct CarryPerspFog {
  static void apply(Vertex& out, const Vertex& p, const Vertex& q, float t) {
    CarryFog::apply(out, p, q, t);
    CarryPersp::apply(out, p, q, t);
  }
};

// Clipping planes and lines: which coordinate is tested, on which side is inside.
enum class Side { kAtLeast, kAtMost };

struct DepthPlane {
  Side side;
  float boundary;
  static float& tested(Vertex& v) { return v.view[2]; }
  static float tested(const Vertex& v) { return v.view[2]; }
  template <class Carry>
  static void carryOthers(Vertex& out, const Vertex& p, const Vertex& q, float t) {
    out.view[0] = interpolate(p.view[0], q.view[0], t);
    out.view[1] = interpolate(p.view[1], q.view[1], t);
    Carry::apply(out, p, q, t);
  }
};

struct RowLine {  // a horizontal side of the view rectangle
  Side side;
  float boundary;
  static float& tested(Vertex& v) { return v.sy; }
  static float tested(const Vertex& v) { return v.sy; }
  template <class Carry>
  static void carryOthers(Vertex& out, const Vertex& p, const Vertex& q, float t) {
    out.sx = interpolate(p.sx, q.sx, t);
    Carry::apply(out, p, q, t);
  }
};

struct ColumnLine {  // a vertical side of the view rectangle
  Side side;
  float boundary;
  static float& tested(Vertex& v) { return v.sx; }
  static float tested(const Vertex& v) { return v.sx; }
  template <class Carry>
  static void carryOthers(Vertex& out, const Vertex& p, const Vertex& q, float t) {
    out.sy = interpolate(p.sy, q.sy, t);
    Carry::apply(out, p, q, t);
  }
};

template <class Plane>
bool isInside(const Plane& plane, const Vertex& v) {
  const float c = Plane::tested(v);
  return plane.side == Side::kAtLeast ? c >= plane.boundary : c <= plane.boundary;
}

// One Sutherland-Hodgman pass over the polygon's edges, the closing one included. The
// intersection is a copy of the edge's start with the tested coordinate on the boundary and
// the carried values interpolated. Returns the corners written to out.
template <class Carry, class Plane>
int clipPass(const Plane& plane, const Vertex* in, int count, Vertex* out) {
  int written = 0;
  for (int i = 0; i < count; ++i) {
    const Vertex& p = in[i];
    const Vertex& q = in[i + 1 == count ? 0 : i + 1];
    const bool pInside = isInside(plane, p);
    const bool qInside = isInside(plane, q);
    if (pInside && written < kClipCapacity) out[written++] = p;
    if (pInside != qInside && written < kClipCapacity) {
      const float t = (plane.boundary - Plane::tested(p)) / (Plane::tested(q) - Plane::tested(p));
      Vertex& cut = out[written++];
      cut = p;
      Plane::tested(cut) = plane.boundary;
      Plane::template carryOthers<Carry>(cut, p, q, t);
    }
  }
  return written;
}

// Points corners at the face's three vertices; false when the face names no vertices.
bool findFaceVertices(const Face* face, const Vertex* (&corners)[3]) {
  const Scene* scene = currentScene;
  if (!scene || face->meshIndex < 0 || face->meshIndex >= scene->nbrmesh) return false;
  const Mesh& mesh = scene->mesh[face->meshIndex];
  const int32_t indices[3] = {face->a, face->b, face->c};
  for (int i = 0; i < 3; ++i) {
    if (indices[i] < 0 || indices[i] >= mesh.nbrvertex) return false;
    corners[i] = &mesh.vertex[indices[i]];
  }
  return true;
}

void projectCorners(Vertex* corners, int count) {
  for (int i = 0; i < count; ++i) {
    Vertex& v = corners[i];
    const float inverse = 1.0f / v.view[2];
    v.sx = centerX + projectionScale * (v.view[0] * inverse);
    v.sy = centerY + projectionScale * (inverse * v.view[1]);
  }
}

// The near pass of the face into faceOutput; returns the corners (0, 3 or 4).
template <class Carry>
int clipNear(const Face* face) {
  const Vertex* corners[3];
  if (!findFaceVertices(face, corners)) return 0;
  const DepthPlane near{Side::kAtLeast, 1.0f};
  // A face wholly in front passes unchanged: copied straight to the result.
  if (isInside(near, *corners[0]) && isInside(near, *corners[1]) && isInside(near, *corners[2])) {
    for (int i = 0; i < 3; ++i) faceOutput[i] = *corners[i];
    return 3;
  }
  for (int i = 0; i < 3; ++i) faceInput[i] = *corners[i];
  return clipPass<Carry>(near, faceInput, 3, faceOutput);
}

// The near pass, then the far pass back into faceInput; returns the corners (0 to 5).
template <class Carry>
int clipNearFar(const Face* face) {
  const int count = clipNear<Carry>(face);
  if (count == 0) return 0;
  return clipPass<Carry>(DepthPlane{Side::kAtMost, fogDistance}, faceOutput, count, faceInput);
}

template <class Carry>
void drawNearClipped(Face* face) {
  if (!polygonProc) return;
  const int count = clipNear<Carry>(face);
  if (count < 3) return;
  projectCorners(faceOutput, count);
  polygonProc(&faceOutput[0], &faceOutput[1], &faceOutput[2]);
  if (count == 4) polygonProc(&faceOutput[0], &faceOutput[2], &faceOutput[3]);
}

template <class Carry>
void drawNearFarClipped(Face* face) {
  if (!polygonProc) return;
  const int count = clipNearFar<Carry>(face);
  projectCorners(faceInput, count);
  for (int i = 0; i < count; ++i) faceInput[i].intensity[3] = fogScale * faceInput[i].view[2];
  for (int k = 1; k + 1 < count; ++k) polygonProc(&faceInput[0], &faceInput[k], &faceInput[k + 1]);
}

// 1 / depth and the texel coordinates over depth of the three copies.
void preparePerspective(Vertex* corners) {
  for (int i = 0; i < 3; ++i) {
    Vertex& v = corners[i];
    v.spare[2] = 1.0f / v.view[2];
    v.spare[0] = v.u * v.spare[2];
    v.spare[1] = v.v * v.spare[2];
  }
}

// Inside the four lines of the view rectangle, as the passes of clipToView test them.
bool insideView(const Vertex& v) {
  return isInside(RowLine{Side::kAtLeast, viewYMin}, v) && isInside(RowLine{Side::kAtMost, viewYMax}, v) &&
         isInside(ColumnLine{Side::kAtMost, viewXMax}, v) && isInside(ColumnLine{Side::kAtLeast, viewXMin}, v);
}

template <class Carry, bool kPerspective>
void clipToView(Vertex* a, Vertex* b, Vertex* c) {
  if (!triangleProc) return;
  // A triangle inside all four lines passes every pass unchanged. Without perspective values
  // to prepare it is drawn from the caller's vertices, which the triangle routines only read:
  // no copies.
  if (insideView(*a) && insideView(*b) && insideView(*c)) {
    fillerCalls += 1;
    if constexpr (kPerspective) {
      // The copies get what the perspective fillers read: position, fog level, the
      // perspective values.
      const Vertex* corners[3] = {a, b, c};
      for (int i = 0; i < 3; ++i) {
        Vertex& copy = polygonA[i];
        copy.sx = corners[i]->sx;
        copy.sy = corners[i]->sy;
        copy.intensity[3] = corners[i]->intensity[3];
        copy.view[2] = corners[i]->view[2];
        copy.u = corners[i]->u;
        copy.v = corners[i]->v;
      }
      preparePerspective(polygonA);
      triangleProc(&polygonA[0], &polygonA[1], &polygonA[2]);
    } else {
      triangleProc(a, b, c);
    }
    return;
  }
  polygonA[0] = *a;
  polygonA[1] = *b;
  polygonA[2] = *c;
  if constexpr (kPerspective) preparePerspective(polygonA);
  int count = clipPass<Carry>(RowLine{Side::kAtLeast, viewYMin}, polygonA, 3, polygonB);
  if (count == 0) return;
  count = clipPass<Carry>(RowLine{Side::kAtMost, viewYMax}, polygonB, count, polygonA);
  if (count == 0) return;
  count = clipPass<Carry>(ColumnLine{Side::kAtMost, viewXMax}, polygonA, count, polygonB);
  if (count == 0) return;
  count = clipPass<Carry>(ColumnLine{Side::kAtLeast, viewXMin}, polygonB, count, polygonA);
  if (count >= 3) fillerCalls += static_cast<uint32_t>(count - 2);
  for (int k = 1; k + 1 < count; ++k) triangleProc(&polygonA[0], &polygonA[k], &polygonA[k + 1]);
}

}  // namespace

void nearClipUV(Face* face) { drawNearClipped<CarryTexels>(face); }
void nearClipEnv(Face* face) { drawNearClipped<CarryEnv>(face); }
void nearClipUVEnv(Face* face) { drawNearClipped<CarryTexelsEnv>(face); }
void nearFarClipUV(Face* face) { drawNearFarClipped<CarryTexels>(face); }
void nearFarClipUVFog(Face* face) { drawNearFarClipped<CarryTexelsFog>(face); }

void clipPolygonUV(Vertex* a, Vertex* b, Vertex* c) { clipToView<CarryTexels, false>(a, b, c); }
void clipPolygonEnv(Vertex* a, Vertex* b, Vertex* c) { clipToView<CarryEnv, false>(a, b, c); }
void clipPolygonUVEnv(Vertex* a, Vertex* b, Vertex* c) { clipToView<CarryTexelsEnv, false>(a, b, c); }
void clipPolygonPersp(Vertex* a, Vertex* b, Vertex* c) { clipToView<CarryPersp, true>(a, b, c); }
void clipPolygonUVFog(Vertex* a, Vertex* b, Vertex* c) { clipToView<CarryTexelsFog, false>(a, b, c); }
void clipPolygonPerspFog(Vertex* a, Vertex* b, Vertex* c) { clipToView<CarryPerspFog, true>(a, b, c); }

int clipFaceNearForLines(Face* face, Vertex*& corners) {
  const int count = clipNear<CarryNothing>(face);
  projectCorners(faceOutput, count);
  corners = faceOutput;
  return count;
}

int clipFaceNearFarForLines(Face* face, Vertex*& corners) {
  const int count = clipNearFar<CarryNothing>(face);
  projectCorners(faceInput, count);
  corners = faceInput;
  return count;
}

}  // namespace vrk
