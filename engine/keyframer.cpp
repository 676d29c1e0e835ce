// Expansion of the keyframe tracks into per-frame values, once per scene load.
#include "engine/keyframer.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/read3ds.h"

namespace vrk {

namespace {

// Longest animation the engine accepts: 2^24 frames, four days at 70 frames a second.
// A frame count beyond it is reported as a failed allocation of its per-frame arrays.
constexpr int64_t kMaxFrames = int64_t{1} << 24;
// Most bytes the per-frame arrays of one scene may take together: the longest animation
// (kMaxFrames) of one object with one camera needs 2^24 x 32 bytes, half of it. A file
// asking for more (many objects times many frames) has its first array past the budget
// reported as a failed allocation, before any array is filled.
constexpr size_t kTrackBudget = size_t{1} << 30;

std::string formatLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string formatLine(const char* format, ...) {
  char line[256];
  va_list args;
  va_start(args, format);
  // vsnprintf cuts longer text to 255 characters plus the terminator, so a long object name cannot
  // overrun the buffer. The result is returned as a string built from the buffer.
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  return line;
}

// The frames of a per-frame array: at least one, so that frame 0 always exists.
size_t storedFrames(int32_t frames) { return frames > 0 ? static_cast<size_t>(frames) : 1; }

// Returns null, before any allocation, in three cases: a negative count, a count above kMaxFrames,
// or bytes beyond what is left of the budget. Callers report null as a failed allocation. A count
// of 0 still gets one frame, so 0 frames with 3 components take 12 bytes and 100 frames take 1200.
float* allocateFrames(Scene& s, int32_t frames, int components, size_t& budgetLeft) {
  if (frames < 0 || frames > kMaxFrames) return nullptr;
  const size_t count = storedFrames(frames) * static_cast<size_t>(components);
  // The check comes before the subtraction, so budgetLeft, an unsigned size, never wraps below
  // zero.
  if (count * sizeof(float) > budgetLeft) return nullptr;
  budgetLeft -= count * sizeof(float);
  float* values = static_cast<float*>(std::malloc(count * sizeof(float)));
  // memUsed counts only arrays that were actually allocated.
  if (values) s.memUsed += static_cast<uint32_t>(count * sizeof(float));
  return values;
}

// sceneReaderReport throws, so only the first object over the limit is reported. The expansion
// then stops before any array is allocated.
void checkKeyLimits(const Scene& s) {
  for (int32_t i = 0; i < s.nbrobj; ++i) {
    const SceneObject& object = s.object[i];
    if (object.nbr_track_key > kMaxTrackKeys || object.nbr_rot_key > kMaxTrackKeys) {
      sceneReaderReport("  Too much Key for the current track\n" +
                        formatLine("  Object:%d name:%s  nbr_track_key:%d nbr_rot_key:%d\n", i, object.name,
                                   object.nbr_track_key, object.nbr_rot_key) +
                        formatLine("  Maximum limite --> %d\n", kMaxTrackKeys) + "Program Aborted\n");
    }
  }
}

// The pointer to member lets one loop fill either framePos or frameRot. Each object gets three
// floats per frame, all charged to the shared budget. The first failure throws through
// sceneReaderReport, and the arrays of earlier objects are already set at that point.
void allocateObjectFrames(Scene& s, float* SceneObject::*field, const char* failure, size_t& budgetLeft) {
  for (int32_t i = 0; i < s.nbrobj; ++i) {
    SceneObject& object = s.object[i];
    object.*field = allocateFrames(s, s.nbrframe, 3, budgetLeft);
    if (!(object.*field)) {
      sceneReaderReport(std::string(failure) + formatLine("  Object:%d name:%s\n", i, object.name) +
                        formatLine("  ! %d frames wanted !\n", s.nbrframe) + "Engine stopped\n");
    }
  }
}

// Works as for objects, with one float per frame for each camera.
void allocateCameraFrames(Scene& s, float* Camera::*field, const char* failure, size_t& budgetLeft) {
  for (int32_t i = 0; i < s.nbrcamera; ++i) {
    s.camera[i].*field = allocateFrames(s, s.nbrframe, 1, budgetLeft);
    if (!(s.camera[i].*field)) {
      sceneReaderReport(std::string(failure) + formatLine("  Camera:%d\n", i) + "Engine stopped\n");
    }
  }
}

// The working list of a track: n keys (frame times the factor, value, nothing else) and a
// closing key at the end of the animation repeating the last value.
template <typename Key, typename ValueOf>
int fillWorkList(std::vector<WorkKey>& work, const Key* keys, int32_t n, int factor, int32_t frames,
                 ValueOf valueOf) {
  // Every list holds n keys plus the closing key. With no keys it is a single zeroed key and 1 is
  // returned. computeTangents and evaluateTrack both treat that as nothing to do, so the track
  // keeps the defaults set in expandTracks.
  work.assign(static_cast<size_t>(n > 0 ? n : 0) + 1, WorkKey{});
  if (n <= 0) return 1;
  for (int32_t i = 0; i < n; ++i) {
    // The product is taken in 64 bits, so a large key frame times the factor cannot overflow int.
    // Key frame 30 with factor 2 becomes 60.
    work[i].keyFrame = static_cast<float>(static_cast<int64_t>(keys[i].header.keyFrame) * factor);
    valueOf(keys[i], work[i].value);
  }
  WorkKey& closing = work[n];
  // When the last key already lies at or past the end, the closing span is not positive and
  // evaluateTrack skips it.
  closing.keyFrame = static_cast<float>(frames);
  for (int k = 0; k < 3; ++k) closing.value[k] = work[n - 1].value[k];
  return n + 1;
}

}  // namespace

// Without easing (a + b is zero), u is returned as is. Otherwise the curve is a parabola up to a,
// then a straight line of slope 2k, then a parabola from 1 − b, with k chosen so the curve ends at
// 1. Sums above 1 are first scaled down to 1. For a = b = 0.5, k is 1: u = 0.25 gives 0.125 and u
// = 0.5 gives 0.5. For u in [0, 1), the branch dividing by a is reached only when a > 0, and the
// one dividing by b only when b > 0.
float easeParameter(float u, float a, float b) {
  const float s = a + b;
  if (s == 0.0f) return u;
  if (s > 1.0f) {
    a = a / s;
    b = b / s;
  }
  const float k = 1.0f / (2.0f - a - b);
  if (u < a) return k / a * u * u;
  if (u < 1.0f - b) return k * (2.0f * u - a);
  const float rest = 1.0f - u;
  return 1.0f - k / b * rest * rest;
}

void computeTangents(WorkKey* keys, int m) {
  // A single key has no neighbour to take a tangent from, so its tangents stay as zeroed by
  // fillWorkList.
  if (m < 2) return;
  if (m == 2) {
    for (int k = 0; k < 3; ++k) {
      const float delta = keys[1].value[k] - keys[0].value[k];
      keys[0].dd[k] = delta * (1.0f - keys[0].tension);
      keys[1].ds[k] = delta * (1.0f - keys[1].tension);
    }
    return;
  }
  // Interior keys take Kochanek-Bartels tangents from both neighbours. fp and fn correct for
  // unequal spacing and are both 1 when the keys are evenly spaced; a continuity of magnitude 1
  // pulls both to 1. With tension, continuity and bias at 0, each tangent is half the sum of the
  // two differences. Values 0, 10, 30 at frames 0, 10, 20 give ds = dd = 15 at the middle key.
  for (int i = 1; i <= m - 2; ++i) {
    const WorkKey& p = keys[i - 1];
    WorkKey& key = keys[i];
    const WorkKey& q = keys[i + 1];
    const float dt = (q.keyFrame - p.keyFrame) / 2.0f;
    float fp = (key.keyFrame - p.keyFrame) / dt;
    float fn = (q.keyFrame - key.keyFrame) / dt;
    const float c = key.continuity < 0.0f ? -key.continuity : key.continuity;
    fp = fp + c - c * fp;
    fn = fn + c - c * fn;
    const float tm = (1.0f - key.tension) / 2.0f;
    const float cm = 1.0f - key.continuity;
    const float cp = 2.0f - cm;
    const float bm = 1.0f - key.bias;
    const float bp = 2.0f - bm;
    const float ksm = tm * cm * bp * fp;
    const float ksp = tm * cp * bm * fp;
    const float kdm = tm * cp * bp * fn;
    const float kdp = tm * cm * bm * fn;
    for (int k = 0; k < 3; ++k) {
      const float deltaM = key.value[k] - p.value[k];
      const float deltaP = q.value[k] - key.value[k];
      key.ds[k] = ksm * deltaM + ksp * deltaP;
      key.dd[k] = kdm * deltaM + kdp * deltaP;
    }
  }
  {
    // The first key's outgoing tangent is built from its differences to the next two keys, so this
    // rule and the last key's rule need m of at least 3. In the same example, r = 10 / 40 = 0.25
    // and dd = 1.5 × 10 − 0.25 × 30 = 7.5.
    WorkKey& k0 = keys[0];
    const float r = (keys[1].keyFrame - k0.keyFrame) / (2.0f * (keys[2].keyFrame - k0.keyFrame));
    for (int k = 0; k < 3; ++k) {
      k0.dd[k] = (1.5f * (keys[1].value[k] - k0.value[k]) - r * (keys[2].value[k] - k0.value[k])) *
                 (1.0f - k0.tension);
    }
  }
  {
    // The last key's incoming tangent mirrors this from the two keys before it. In the same
    // example, r = 10 / 40 = 0.25 and ds = 1.5 × 20 − 0.25 × 30 = 22.5.
    const int last = m - 1;
    WorkKey& kl = keys[last];
    const float r = (kl.keyFrame - keys[last - 1].keyFrame) / (2.0f * (kl.keyFrame - keys[last - 2].keyFrame));
    for (int k = 0; k < 3; ++k) {
      kl.ds[k] = (1.5f * (kl.value[k] - keys[last - 1].value[k]) - r * (kl.value[k] - keys[last - 2].value[k])) *
                 (1.0f - kl.tension);
    }
  }
}

// Outputs run on from one segment to the next, so output 0 holds the first key's value. Each
// segment adds one output per whole frame from its start, up to but not including its end key. A
// span of 10 adds 10 outputs, and the end key's own frame becomes the first output of the next
// segment. A span of 2.5 adds 3.
int evaluateTrack(const WorkKey* keys, int m, float* out, int frames) {
  int o = 0;
  for (int i = 0; i + 1 < m && o < frames; ++i) {
    const WorkKey& from = keys[i];
    const WorkKey& to = keys[i + 1];
    const float span = to.keyFrame - from.keyFrame;
    // The test is written so that zero, negative and NaN spans (keys on the same frame or out of
    // order) are all skipped.
    if (!(span > 0.0f)) continue;
    for (int t = 0; static_cast<float>(t) < span && o < frames; ++t) {
      // The lists built by fillWorkList carry no ease values, so here u is just t / span.
      const float u = easeParameter(static_cast<float>(t) / span, from.easeFrom, to.easeTo);
      const float u2 = u * u;
      const float u3 = u2 * u;
      // These are the Hermite basis weights. At u = 0 the value is exactly the from key's value;
      // at u = 0.5 the weights are 0.5, 0.5, 0.125 and −0.125.
      const float h1 = 2.0f * u3 - 3.0f * u2 + 1.0f;
      const float h2 = -2.0f * u3 + 3.0f * u2;
      const float h3 = u3 - 2.0f * u2 + u;
      const float h4 = u3 - u2;
      float* value = out + 3 * static_cast<size_t>(o);
      for (int k = 0; k < 3; ++k) {
        value[k] = h1 * from.value[k] + h2 * to.value[k] + h3 * from.dd[k] + h4 * to.ds[k];
      }
      ++o;
    }
  }
  return o;
}

void expandTracks(Scene& s, int factor) {
  // The frame count is multiplied in 64 bits and clamped to the int32 range. 100 frames with
  // factor 2 give 200, and a product beyond the range becomes a value that allocateFrames refuses.
  const int64_t frames = static_cast<int64_t>(s.nbrframe) * factor;
  s.nbrframe = frames < INT32_MIN ? INT32_MIN : frames > INT32_MAX ? INT32_MAX : static_cast<int32_t>(frames);
  checkKeyLimits(s);
  // One budget covers all four kinds of array, so kTrackBudget caps the scene's total, not each
  // array.
  size_t budgetLeft = kTrackBudget;
  allocateObjectFrames(s, &SceneObject::framePos, "  Failed to allocated track position\n", budgetLeft);
  allocateObjectFrames(s, &SceneObject::frameRot, "  Failed to allocated rotation position\n", budgetLeft);
  allocateCameraFrames(s, &Camera::frameRoll, "  Failed to allocated roll position\n", budgetLeft);
  allocateCameraFrames(s, &Camera::frameFov, "  Failed to allocated fov position\n", budgetLeft);

  // storedFrames keeps frame 0 even for a scene with no frames. Frames that no track output
  // reaches keep these starting values: no movement, no roll and a field of view of 45. That
  // covers tracks without keys and frames past the last output.
  const size_t stored = storedFrames(s.nbrframe);
  for (int32_t i = 0; i < s.nbrobj; ++i) {
    for (size_t k = 0; k < stored * 3; ++k) s.object[i].framePos[k] = s.object[i].frameRot[k] = 0.0f;
  }
  for (int32_t i = 0; i < s.nbrcamera; ++i) {
    for (size_t k = 0; k < stored; ++k) {
      s.camera[i].frameRoll[k] = 0.0f;
      s.camera[i].frameFov[k] = 45.0f;
    }
  }

  const int frameCount = s.nbrframe > 0 ? s.nbrframe : 0;
  std::vector<WorkKey> work;
  // The buffer has one spare frame beyond what evaluateTrack may write. It and the work list are
  // reused for every track.
  std::vector<float> out(static_cast<size_t>(frameCount) * 3 + 3);
  // Runs computeTangents, then evaluates into out, then passes each produced frame to store, which
  // picks the destination array.
  auto expand = [&](int m, auto store) {
    computeTangents(work.data(), m);
    const int produced = evaluateTrack(work.data(), m, out.data(), frameCount);
    for (int f = 0; f < produced; ++f) store(f, out.data() + 3 * static_cast<size_t>(f));
  };

  for (int32_t i = 0; i < s.nbrobj; ++i) {
    SceneObject& object = s.object[i];
    const int m = fillWorkList(work, object.posKey, object.nbr_track_key, factor, s.nbrframe,
                               [](const PosKey& key, float* value) {
                                 value[0] = key.x;
                                 value[1] = key.y;
                                 value[2] = key.z;
                               });
    // Positions are kept as offsets from the object's first key. store is called only when a frame
    // was produced, which needs at least one key, so posKey[0] exists here. makeMeshesRelative
    // later adds the first key back for mesh objects.
    expand(m, [&](int f, const float* value) {
      float* position = object.framePos + 3 * static_cast<size_t>(f);
      position[0] = value[0] - object.posKey[0].x;
      position[1] = value[1] - object.posKey[0].y;
      position[2] = value[2] - object.posKey[0].z;
    });
  }
  for (int32_t i = 0; i < s.nbrobj; ++i) {
    SceneObject& object = s.object[i];
    const int m = fillWorkList(work, object.rotKey, object.nbr_rot_key, factor, s.nbrframe,
                               [](const RotKey& key, float* value) {
                                 // The rotation value is the axis scaled by the angle, and each of
                                 // its three components is interpolated on its own.
                                 value[0] = key.angle * key.axisX;
                                 value[1] = key.angle * key.axisY;
                                 value[2] = key.angle * key.axisZ;
                               });
    expand(m, [&](int f, const float* value) {
      float* rotation = object.frameRot + 3 * static_cast<size_t>(f);
      rotation[0] = value[0];
      rotation[1] = value[1];
      rotation[2] = value[2];
    });
  }
  // Roll and field of view are single values: only component 0 is used, and the other two stay
  // zero.
  const auto scalarValue = [](const ScalarKey& key, float* value) {
    value[0] = key.value;
    value[1] = 0.0f;
    value[2] = 0.0f;
  };
  for (int32_t i = 0; i < s.nbrcamera; ++i) {
    Camera& camera = s.camera[i];
    int m = fillWorkList(work, camera.rollKey, camera.nbrRollKey, factor, s.nbrframe, scalarValue);
    expand(m, [&](int f, const float* value) { camera.frameRoll[f] = value[0]; });
    m = fillWorkList(work, camera.fovKey, camera.nbrFovKey, factor, s.nbrframe, scalarValue);
    expand(m, [&](int f, const float* value) { camera.frameFov[f] = value[0]; });
  }
}

}  // namespace vrk
