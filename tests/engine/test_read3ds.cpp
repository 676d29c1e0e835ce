// The 3D Studio reader on real files and on small files built in code.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/read3ds.h"
#include "engine_fixtures.h"
#include "test_util.h"

namespace vrk {
namespace {

using namespace vrk::test;

// Reads a file into a scene record that is freed at scope end.
struct ReadScene {
  Scene s{};
  ~ReadScene() { freeSceneArrays(s); }
  void read(const std::string& path, int factor = 1) {
    testing::internal::CaptureStdout();
    try {
      read3dsFile(path.c_str(), s, factor);
    } catch (...) {
      output = testing::internal::GetCapturedStdout();
      throw;
    }
    output = testing::internal::GetCapturedStdout();
  }
  std::string output;
};

std::string readerMessage(const std::string& bytes) {
  TempDir dir;
  writeFile(dir / "scene.3ds", bytes);
  ReadScene r;
  try {
    r.read((dir / "scene.3ds").string());
  } catch (const SceneReaderError& e) {
    return e.message;
  }
  return "no error";
}

TEST(Read3ds, CorpusCounts) {
  struct Case {
    const char* file;
    int objects, meshes, faces, cameras, materials, frames;
  } cases[] = {
      {"3ds/assimp_CameraRollAnim.3ds", 3, 1, 12, 1, 1, 300},
      {"3ds/assimp_TargetCameraAnim.3ds", 3, 1, 12, 1, 1, 300},
      {"3ds/assimp_RotatingCube.3DS", 1, 1, 12, 0, 1, 300},
      {"3ds/assimp_test1.3ds", 9, 9, 108, 0, 3, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ReadScene r;
    r.read(fixturePath(c.file));
    EXPECT_EQ(r.s.nbrobj, c.objects);
    EXPECT_EQ(r.s.nbrmesh, c.meshes);
    EXPECT_EQ(r.s.nbrface, c.faces);
    EXPECT_EQ(r.s.nbrcamera, c.cameras);
    EXPECT_EQ(r.s.nbrmaterial, c.materials);  // a scene without materials gets one default
    EXPECT_EQ(r.s.nbrframe, c.frames);
    EXPECT_EQ(r.s.nbromni, 0);
    EXPECT_NE(r.output.find(".- Starting 3D Studio File Reader -.\n\n"), std::string::npos);
    EXPECT_NE(r.output.find(" ... Succes\nEntering : Main Chunk\n"), std::string::npos);
    // Memory: 92 bytes per vertex, 64 per face, 24 per object-frame, 8 per camera-frame.
    uint32_t vertices = 0;
    for (int m = 0; m < r.s.nbrmesh; ++m) vertices += static_cast<uint32_t>(r.s.mesh[m].nbrvertex);
    EXPECT_EQ(r.s.memUsed, vertices * 92 + static_cast<uint32_t>(c.faces) * 64 +
                               static_cast<uint32_t>(c.objects * c.frames) * 24 +
                               static_cast<uint32_t>(c.cameras * c.frames) * 8);
  }
}

TEST(Read3ds, CorpusMaterialsAndGroups) {
  ReadScene r;
  r.read(fixturePath("3ds/assimp_test1.3ds"));
  EXPECT_STREQ(r.s.material[0].name, "2 - Default");
  EXPECT_STREQ(r.s.material[1].name, "1 - Default");
  EXPECT_STREQ(r.s.material[2].name, "3 - Default");
  // Each box names one material for all its faces: Box01 "2 - Default", Box02 "1 - Default",
  // Box05 "3 - Default".
  const struct {
    int mesh, material;
  } groups[] = {{0, 0}, {1, 1}, {3, 2}};
  for (const auto& g : groups) {
    for (int f = 0; f < r.s.mesh[g.mesh].nbrface; ++f) EXPECT_EQ(r.s.mesh[g.mesh].face[f].materialIndex, g.material);
  }
  EXPECT_STREQ(r.s.mesh[0].name, "Box01");
  EXPECT_EQ(r.s.object[0].type, kObjectMesh);
  EXPECT_EQ(r.s.object[0].nodeNamed, 1);
}

TEST(Read3ds, CorpusCameraAndTargetInEngineAxes) {
  ReadScene r;
  r.read(fixturePath("3ds/assimp_CameraRollAnim.3ds"));
  const Camera& camera = r.s.camera[0];
  // File (-153.0771, 3.272005, 22.777624) becomes (x, -z, y).
  EXPECT_FLOAT_EQ(camera.pos[0], -153.0771026611328f);
  EXPECT_FLOAT_EQ(camera.pos[1], -22.777624130249023f);
  EXPECT_FLOAT_EQ(camera.pos[2], 3.272005081176758f);
  EXPECT_FLOAT_EQ(camera.target[0], -37.2279052734375f);
  EXPECT_FLOAT_EQ(camera.target[1], -22.777624130249023f);
  EXPECT_FLOAT_EQ(camera.target[2], -0.2204752415418625f);
  EXPECT_EQ(r.s.cameraTarget[0].pos[2], camera.target[2]);
  EXPECT_EQ(camera.object, 1);
  EXPECT_EQ(r.s.cameraTarget[0].object, 2);
  EXPECT_STREQ(r.s.object[2].name, "Target");
  EXPECT_EQ(r.s.object[2].type, kObjectCameraTarget);
  EXPECT_EQ(r.s.object[1].targetAssigned, 1);
  EXPECT_NE(r.output.find("Entering :  read3DS_getTrackFov\ncamera : 0\nnbr fov key:1\nfov : 45.000000\n"),
            std::string::npos);
  EXPECT_NE(r.output.find("Entering :  read3DS_getTrackRoll\ncamera : 0\nnbr roll key:2\nroll : -0.053236\n"
                          "roll : -77.305443\n"),
            std::string::npos);
  EXPECT_NE(r.output.find("Entering : read3DS_getKeyframerHeader\n   revision:5\n   filename:MAXSCENE\n   nbrframe:300\n"),
            std::string::npos)
      << r.output;
}

// Roll keys at frames 0 and 120 of 300: per-frame values follow the spline formulas.
TEST(Read3ds, CorpusRollTrackPerFrame) {
  ReadScene r;
  r.read(fixturePath("3ds/assimp_CameraRollAnim.3ds"));
  const double p0 = -0.0532355010509491, p1 = -77.3054428100586;
  const double f1 = 120, f2 = 300;
  const double dd0 = 1.5 * (p1 - p0) - f1 / (2 * f2) * (p1 - p0);
  const double ds1 = f1 / f2 * (p1 - p0), dd1 = (f2 - f1) / f2 * (p1 - p0);
  const double ds2 = 1.5 * 0.0 - (f2 - f1) / (2 * f2) * (p1 - p0);
  auto hermite = [](double u, double a, double b, double dd, double ds) {
    return (2 * u * u * u - 3 * u * u + 1) * a + (-2 * u * u * u + 3 * u * u) * b + (u * u * u - 2 * u * u + u) * dd +
           (u * u * u - u * u) * ds;
  };
  for (int frame : {0, 1, 60, 119, 120, 200, 299}) {
    SCOPED_TRACE(frame);
    const double expected =
        frame < 120 ? hermite(frame / f1, p0, p1, dd0, ds1) : hermite((frame - f1) / (f2 - f1), p1, p1, dd1, ds2);
    EXPECT_NEAR(r.s.camera[0].frameRoll[frame], expected, 1e-3);
    EXPECT_EQ(r.s.camera[0].frameFov[frame], 45.0f);
  }
}

// The camera's first position track (its keys at 0, 30, 60, 90) animates the target;
// the second, given under the target's node, animates the camera.
TEST(Read3ds, CorpusCameraTracksSwapToTarget) {
  ReadScene r;
  r.read(fixturePath("3ds/assimp_TargetCameraAnim.3ds"));
  const SceneObject& camera = r.s.object[1];
  const SceneObject& target = r.s.object[2];
  EXPECT_EQ(target.nbr_track_key, 4);
  EXPECT_EQ(camera.nbr_track_key, 3);
  struct Case {
    const SceneObject* object;
    int frame;
    float x, y, z;  // offset from the first key, engine axes
  } cases[] = {
      {&target, 0, 0, 0, 0},
      {&target, 30, 0, -85.41813659667969f, 0},
      {&target, 60, 0, -85.41813659667969f, 0},
      {&target, 90, 0, 90.26817321777344f, 0},
      {&camera, 30, 0, 0, 0},
      {&camera, 60, 100.41004943847656f - 14.429214477539062f, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    const float* p = c.object->framePos + 3 * c.frame;
    EXPECT_NEAR(p[0], c.x, 1e-4);
    EXPECT_NEAR(p[1], c.y, 1e-4);
    EXPECT_NEAR(p[2], c.z, 1e-4);
  }
}

TEST(Read3ds, CorpusRotationTrackAndRelativeMesh) {
  ReadScene r;
  r.read(fixturePath("3ds/assimp_RotatingCube.3DS"));
  const SceneObject& box = r.s.object[0];
  EXPECT_EQ(box.nbr_rot_key, 182);
  EXPECT_EQ(box.rotKey[0].angle, 0.0f);  // first key of a mesh means no rotation
  const float* rot0 = box.frameRot;
  EXPECT_EQ(rot0[0], 0.0f);
  // Key 1 at frame 1: angle 0.000798583 about file axis (-1, 0, 0), engine axis (x, z, -y).
  EXPECT_FLOAT_EQ(box.frameRot[3], -0.0007985830307006836f);
  EXPECT_EQ(box.frameRot[4], 0.0f);
  // Meshes: per-frame position absolute, vertices relative to the first key.
  EXPECT_FLOAT_EQ(box.framePos[3 * 17 + 0], 3.9886035919189453f);
  EXPECT_FLOAT_EQ(box.framePos[3 * 17 + 1], -0.0f);
  EXPECT_FLOAT_EQ(box.framePos[3 * 17 + 2], -5.698005676269531f);
  // Normals: unit face normals, vertex normals of length up to 128.
  for (int f = 0; f < r.s.mesh[0].nbrface; ++f) {
    const float* n = r.s.mesh[0].face[f].normal;
    EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0f, 1e-5);
  }
  const float* vn = r.s.mesh[0].vertex[0].normal;
  EXPECT_LE(std::sqrt(vn[0] * vn[0] + vn[1] * vn[1] + vn[2] * vn[2]), 128.001f);
}

TEST(Read3ds, FrameRateFactorMultipliesFrames) {
  ReadScene r;
  r.read(fixturePath("3ds/assimp_TargetCameraAnim.3ds"), 2);
  EXPECT_EQ(r.s.nbrframe, 600);
  // Key at 30 is reached at frame 60.
  EXPECT_NEAR(r.s.object[2].framePos[3 * 60 + 1], -85.41813659667969f, 1e-4);
}

TEST(Read3ds, NonSceneAndMissingFilesRefused) {
  {
    ReadScene r;
    try {
      r.read(fixturePath("3ds/o3dv_wrong.3ds"));
      FAIL();
    } catch (const SceneReaderError& e) {
      EXPECT_EQ(e.message, ".VRK. - 3D Studio Reader Error Handler -\n--> ERROR : Invalid 3DS File !\n\nProgram Aborted\n");
    }
  }
  ReadScene r;
  try {
    r.read("no\\such\\scene.3ds");
    FAIL();
  } catch (const SceneReaderError& e) {
    EXPECT_EQ(e.message, ".VRK. - 3D Studio Reader Error Handler -\n--> Unable to open 3DS file\nProgram Aborted\n");
    EXPECT_NE(r.output.find("Opening filename : no\\such\\scene.3ds "), std::string::npos);
  }
}

TEST(Read3ds, FixtureQuirksAndDetails) {
  TempDir dir;
  // Material "Red" (render value 3), a mesh whose second face is in no group, mapping
  // coordinates (1, 0) and (0, 1.25), an unknown chunk with a camera-looking child inside,
  // a light with ranges, a scale track, and a second camera taking both fov tracks.
  const std::string material = chunk(0xAFFF, chunk(0xA000, cstr("Red")) + chunk(0xA100, le16(3)) +
                                                  chunk(0xA200, chunk(0xA300, cstr("RED.TGA"))));
  const std::string mapping = chunk(0x4140, le16(4) + f32(1.0f) + f32(0.0f) + f32(0.0f) + f32(1.25f) + f32(0.5f) +
                                                f32(0.5f) + f32(0.0f) + f32(0.0f));
  const std::vector<float> square = {-5, 0, -5, 5, 0, -5, 5, 0, 5, -5, 0, 5};
  std::string vertices = le16(4);
  for (float v : square) vertices += f32(v);
  const std::string faces = le16(2) + le16(0) + le16(1) + le16(2) + le16(0) + le16(0) + le16(2) + le16(3) + le16(0) +
                            chunk(0x4130, cstr("Red") + le16(1) + le16(0) + cstr("Nothing") + le16(1) + le16(1)) +
                            chunk(0x4150, std::string(8, '\0'));
  const std::string mesh = chunk(0x4100, chunk(0x4110, vertices) + mapping + chunk(0x4120, faces));
  const std::string light = chunk(0x4600, point(1, 2, 3) + chunk(0x0010, f32(1.0f) + f32(0.5f) + f32(0.0f)) +
                                              chunk(0x465A, f32(50.0f)) + chunk(0x4659, f32(20.0f)));
  const std::string unknown = chunk(0x1234, cameraChunk(0, 0, 0, 1, 1, 1));
  const std::string editor = material + unknown + namedObject("Square", mesh) + namedObject("Lamp", light) +
                             namedObject("CamA", cameraChunk(0, -100, 0, 0, 0, 0)) +
                             namedObject("CamB", cameraChunk(0, -50, 0, 0, 0, 0));
  const std::string keyframer =
      keyframerHeader(10) + chunk(0xB008, le32(0) + le32(10)) +
      chunk(0xB002, nodeHeader("Square") + chunk(0xB020, trackBody({{0, {1, 2, 3}}})) +
                        chunk(0xB022, trackBody({{0, {9, 9, 9}}}))) +
      chunk(0xB003, nodeHeader("CamA") + chunk(0xB023, trackBody({{0, {30}}}))) +
      chunk(0xB003, nodeHeader("CamB") + chunk(0xB023, trackBody({{0, {60}}}))) +
      chunk(0xB002, nodeHeader("NoSuchObject") + chunk(0xB020, trackBody({{0, {1, 1, 1}}})));
  writeFile(dir / "f.3ds", mainChunk(editor, keyframer));
  ReadScene r;
  r.read((dir / "f.3ds").string());
  const Scene& s = r.s;
  ASSERT_EQ(s.nbrmaterial, 1);
  EXPECT_EQ(s.material[0].renderType, 3);
  EXPECT_STREQ(s.material[0].mapName, "RED.TGA");
  EXPECT_EQ(s.nbrobj, 6);  // Square, Lamp, CamA, Target, CamB, Target
  EXPECT_EQ(s.nbrcamera, 2);
  const Mesh& m = s.mesh[0];
  EXPECT_EQ(m.face[0].materialIndex, 0);
  EXPECT_EQ(m.face[1].materialIndex, 0);  // "Nothing" names no material: untouched
  EXPECT_EQ(m.face[1].meshIndex, 0);
  EXPECT_EQ(m.vertex[0].u, 255.0f);
  EXPECT_EQ(m.vertex[0].v, 255.0f);
  EXPECT_EQ(m.vertex[1].u, 0.0f);
  EXPECT_EQ(m.vertex[1].v, 0.0f);  // 255 - 255 x 1.25 = -63.75, set to 0
  // Vertices are relative to the first position key (1, 2, 3) in engine axes (1, -3, 2).
  EXPECT_FLOAT_EQ(m.vertex[0].pos[0], -5.0f - 1.0f);
  EXPECT_FLOAT_EQ(m.vertex[0].pos[1], 5.0f + 3.0f);
  EXPECT_FLOAT_EQ(s.object[0].framePos[0], 1.0f);
  EXPECT_FLOAT_EQ(s.object[0].framePos[1], -3.0f);
  ASSERT_EQ(s.nbromni, 1);
  const OmniLight& lamp = s.omniLight[0];
  EXPECT_EQ(lamp.object, 1);
  EXPECT_EQ(s.object[1].type, kObjectOmniLight);
  EXPECT_FLOAT_EQ(lamp.pos[1], -3.0f);
  EXPECT_FLOAT_EQ(lamp.color[1], 127.5f);
  EXPECT_EQ(lamp.radius1, 50.0f);  // range 1 smaller than range 2: exchanged
  EXPECT_EQ(lamp.radius2, 20.0f);
  EXPECT_EQ(lamp.sortItem.kind, kSortOmniLight);
  // Both field-of-view tracks go to the last camera; the first keeps 45 degrees.
  EXPECT_EQ(s.camera[0].frameFov[5], 45.0f);
  EXPECT_EQ(s.camera[1].frameFov[5], 60.0f);
  EXPECT_EQ(s.camera[1].nbrFovKey, 1);
}

// The chunk after the keyframer header is handled twice: a node read twice keeps one track.
TEST(Read3ds, ChunkAfterKeyframerHeaderHandledTwice) {
  TempDir dir;
  const std::string keyframer =
      keyframerHeader(10) + chunk(0xB003, nodeHeader("Camera01") + chunk(0xB020, trackBody({{0, {0, 0, 0}}})));
  writeFile(dir / "k.3ds", mainChunk(namedObject("Camera01", cameraChunk(0, -100, 0, 0, 0, 0)), keyframer));
  ReadScene r;
  r.read((dir / "k.3ds").string());
  // Handled once, the camera's only position track would go to its target; handled twice,
  // the second reading goes to the camera itself.
  EXPECT_EQ(r.s.object[0].targetAssigned, 1);
  EXPECT_EQ(r.s.object[1].nbr_track_key, 1);
  EXPECT_EQ(r.s.object[0].nbr_track_key, 1);
}

TEST(Read3ds, MalformedFilesEndInTheReaderReport) {
  const std::string banner = ".VRK. - 3D Studio Reader Error Handler -\n--> ";
  const std::string square = squareScene(10);
  struct Case {
    const char* label;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"empty file", "", "ERROR : Invalid 3DS File !\n"},
      {"other first chunk", chunk(0x3D3D, ""), "ERROR : Invalid 3DS File !\n"},
      {"truncated", square.substr(0, square.size() - 7), "ERROR : 3DS chunk runs past the end of the file !\n"},
      {"chunk length below its header", chunk(0x4D4D, le16(0x3D3D) + le32(2)), "ERROR : Bad 3DS chunk length !\n"},
      {"main length past the file", le16(0x4D4D) + le32(1000) + chunk(0x3D3D, ""),
       "ERROR : 3DS chunk runs past the end of the file !\n"},
      {"vertex count past its chunk", mainChunk(namedObject("A", chunk(0x4100, chunk(0x4110, le16(50) + point(0, 0, 0)))), ""),
       "ERROR : vertex list runs past its chunk !\n"},
      {"face index beyond the vertices",
       mainChunk(namedObject("A", meshChunk({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 7})), ""),
       "ERROR : Face vertex index out of range !\n"},
      {"second vertex list after the faces, too short for them",
       mainChunk(namedObject("A", chunk(0x4100, chunk(0x4110, le16(3) + point(0, 0, 0) + point(1, 0, 0) + point(0, 1, 0)) +
                                                    chunk(0x4120, le16(1) + le16(0) + le16(1) + le16(2) + le16(0)) +
                                                    chunk(0x4110, le16(1) + point(0, 0, 0)))),
                 ""),
       "ERROR : Face vertex index out of range !\n"},
      {"vertices outside a mesh", mainChunk(chunk(0x4110, le16(0)), ""),
       "ERROR : vertex list outside a triangle mesh !\n"},
      {"mesh outside an object", mainChunk(chunk(0x4100, ""), ""), "ERROR : triangle mesh outside a named object !\n"},
      {"key count past its chunk",
       mainChunk(namedObject("A", cameraChunk(0, 0, 0, 1, 1, 1)),
                 keyframerHeader(5) + chunk(0xB002, nodeHeader("A") + chunk(0xB020, le16(0) + le32(0) + le32(0) +
                                                                                       le32(0x40000000)))),
       "ERROR : key list runs past its chunk !\n"},
      {"string without end", chunk(0x4D4D, chunk(0x4000, std::string(30, 'x'))), "ERROR : Unexpected end of 3DS file !\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(readerMessage(c.bytes), banner + c.message + "\nProgram Aborted\n");
  }
}

TEST(Read3ds, SecondVertexListReplacesTheFirst) {
  // A later vertex list with enough vertices for the faces is taken as it is.
  const std::string bytes = mainChunk(
      namedObject("A", chunk(0x4100, chunk(0x4110, le16(3) + point(0, 0, 0) + point(1, 0, 0) + point(0, 1, 0)) +
                                         chunk(0x4120, le16(1) + le16(0) + le16(1) + le16(2) + le16(0)) +
                                         chunk(0x4110, le16(3) + point(0, 0, 0) + point(2, 0, 0) + point(0, 0, 2)))),
      "");
  TempDir dir;
  writeFile(dir / "again.3ds", bytes);
  ReadScene r;
  r.read((dir / "again.3ds").string());
  ASSERT_EQ(r.s.mesh[0].nbrvertex, 3);
  EXPECT_EQ(r.s.mesh[0].vertex[1].pos[0], 2.0f);
  // The face (0, 0, 0) (2, 0, 0) (0, 0, 2) in file axes lies in the engine's x-y plane
  // (the first list's face would have faced -y).
  EXPECT_EQ(r.s.mesh[0].face[0].normal[2], -1.0f);
  EXPECT_EQ(r.s.mesh[0].face[0].normal[1], 0.0f);
}

TEST(Read3ds, DeepNestingRefused) {
  std::string nested;
  for (int i = 0; i < 200; ++i) nested = chunk(0x3D3D, nested);
  EXPECT_EQ(readerMessage(chunk(0x4D4D, nested)),
            ".VRK. - 3D Studio Reader Error Handler -\n--> ERROR : 3DS chunks nested too deeply !\n\nProgram Aborted\n");
}

// Every prefix of a real scene is refused cleanly or read, never read out of bounds.
TEST(Read3ds, EveryTruncationIsSafe) {
  std::string bytes = readFile(fixturePath("3ds/assimp_CameraRollAnim.3ds"));
  ASSERT_FALSE(bytes.empty());
  TempDir dir;
  for (size_t length = 0; length < bytes.size(); length += 7) {
    std::string cut = bytes.substr(0, length);
    // Keep the main chunk length honest for half of the cases so the walk goes deeper.
    if (length >= 6 && (length / 7) % 2 == 0) cut.replace(2, 4, le32(static_cast<uint32_t>(length)));
    writeFile(dir / "cut.3ds", cut);
    ReadScene r;
    try {
      r.read((dir / "cut.3ds").string());
    } catch (const FatalError&) {
    }
  }
}

// Random byte changes in the editor data of a real scene are read or refused, never read
// out of bounds (the sanitizer build checks the "never").
TEST(Read3ds, MutatedEditorDataIsSafe) {
  const std::string original = readFile(fixturePath("3ds/assimp_test1.3ds"));
  ASSERT_GT(original.size(), 9000u);
  TempDir dir;
  uint32_t state = 1;
  auto next = [&state] {
    state = state * 1103515245u + 12345u;
    return (state >> 16) & 0x7FFF;
  };
  for (int round = 0; round < 300; ++round) {
    std::string bytes = original;
    for (int k = 0; k < 4; ++k) bytes[16 + next() % 9000] = static_cast<char>(next());
    writeFile(dir / "m.3ds", bytes);
    ReadScene r;
    try {
      r.read((dir / "m.3ds").string());
    } catch (const FatalError&) {
    }
  }
}

}  // namespace
}  // namespace vrk
