// Broken data files through the real program. Each case damages one file of a copy of the
// generated data set and runs the show headless with Escape held from the start (every
// part still loads its files, so every file is read): the run ends with the exact report
// and status 255, or, where the file format allows what the file holds, runs to its banner,
// naming on the error stream the files it found damaged.
#include <gtest/gtest.h>

#include <cctype>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "image/vpk_writer.h"
#include "test_util.h"
#include "tools/vrkdata/data_fixture.h"

namespace vrk {
namespace {

namespace fs = std::filesystem;

// The last lines the show prints on a run that reaches its end, so a clean case must finish with
// exactly this text.
constexpr const char* kBanner = "VRK Engine - The BRISAN Vere Devudov\nVersion 0.6\n";

// Report of the general error handler: the message, which carries its own trailing newline, sits
// between the handler's title line and the stop line.
std::string general(const std::string& message) { return ".VRK. - Error Handler -\n" + message + "Engine stopped...\n"; }
// Report of the 3D Studio reader: unlike general, the message gets an arrow before it and a
// newline after it, so callers pass it without one where the show adds it.
std::string reader3ds(const std::string& message) {
  return ".VRK. - 3D Studio Reader Error Handler -\n--> " + message + "\nProgram Aborted\n";
}
// Report for a key the script search could not find; the script name is given in its DOS spelling
// with backslashes, and an empty name fits the empty VRK.INI case.
std::string keyMissing(const std::string& script, const std::string& key) {
  return ".VRK. - Error Handler -\nString ERROR !\n" + script + "\nImpossible de trouver la chaine --> " + key +
         "\nEngine stopped...\n";
}
// The same missing-key report as keyMissing, but with the heading used by the lens flare search.
std::string lensKeyMissing(const std::string& script, const std::string& key) {
  return ".VRK. - Error Handler -\nString ERROR in vrk_lensTools_searchString!\n" + script +
         "\nImpossible de trouver la chaine --> " + key + "\nEngine stopped...\n";
}
// The single error-stream line for a file the show read as damaged yet kept going with; dosName is
// spelt as the show spells it, case included.
std::string damagedNotice(const std::string& dosName) {
  return "Attention : le fichier " + dosName + " est endommage, le reste de l'image est laisse a zero\n";
}

// ---- ways to damage a file (path inside the copy of the data set) ----
using Bytes = std::string;
using Edit = std::function<void(Bytes&)>;

// Reads the whole file, applies the edit in memory and writes the result back over it.
void editFile(const fs::path& path, const Edit& edit) {
  Bytes bytes = test::readFile(path);
  edit(bytes);
  test::writeFile(path, bytes);
}

// The decompressed content of a packed file, edited and packed again.
void editPacked(const fs::path& path, const Edit& edit) {
  // The content comes from the generated data set, not from the copy, so a repeated edit always
  // starts from unpacked original bytes; the path is made relative to the current directory, which
  // the test sets to the copy before damaging.
  const std::vector<uint8_t> raw = test::readGenerated(fs::relative(path, fs::current_path()).string());
  Bytes bytes(raw.begin(), raw.end());
  edit(bytes);
  // Repacked with gzip, so the container stays readable and only what it holds is broken.
  writeVpkFile(path.string(), std::vector<uint8_t>(bytes.begin(), bytes.end()), VpkCompression::Gzip);
}

Edit cutTo(size_t size) {
  // A file already shorter than size is left as it is.
  return [size](Bytes& b) { b.resize(std::min(b.size(), size)); };
}
Edit cutHalf() {
  // Integer halving: a 23048-byte track becomes 11524 bytes, the numbers the truncated-track
  // report names.
  return [](Bytes& b) { b.resize(b.size() / 2); };
}
Edit putAt(size_t offset, Bytes replacement) {
  // Overwrites replacement.size() bytes at offset, so the file keeps its length while that span
  // lies inside it.
  return [offset, replacement](Bytes& b) { b.replace(offset, replacement.size(), replacement); };
}
Edit replaceText(std::string from, std::string to) {
  // Only the first occurrence is replaced; if the text is absent the assertion fails the test and
  // leaves the bytes unchanged.
  return [from, to](Bytes& b) {
    const size_t at = b.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    b.replace(at, from.size(), to);
  };
}
// Little-endian, low byte first: le16(0x1234) gives 34 12, and le32(0x12345678) gives 78 56 34 12.
Bytes le16(uint16_t v) { return Bytes{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
Bytes le32(uint32_t v) { return le16(static_cast<uint16_t>(v & 0xFFFF)) + le16(static_cast<uint16_t>(v >> 16)); }

// Offset of the first chunk with this id in a 3D Studio file.
size_t chunkOffset(const Bytes& b, uint16_t id) {
  // Walks the chunk tree in file order, so the first match is the one found earliest in the file.
  for (const test::Chunk& c : test::walkChunks(std::vector<uint8_t>(b.begin(), b.end()))) {
    if (c.id == id) return c.start;
  }
  // When no chunk has this id the test fails and offset 0 is returned, so the edit then lands at
  // the start of the file.
  ADD_FAILURE() << "no chunk " << std::hex << id;
  return 0;
}
Edit inChunk(uint16_t id, size_t offset, Bytes replacement) {
  // offset counts from the chunk's start, where 2 is its 4-byte length and 6 is the first word
  // after the 6-byte header, for instance a list's count.
  return [=](Bytes& b) { b.replace(chunkOffset(b, id) + offset, replacement.size(), replacement); };
}

// Puts a 20-byte vertex list of one vertex at the end of the first triangle mesh, after its
// face list, and lengthens every chunk around it.
void secondVertexList(Bytes& b) {
  // Only the first 0x4100 chunk is used; its end is where the new list goes.
  const std::vector<test::Chunk> chunks = test::walkChunks(std::vector<uint8_t>(b.begin(), b.end()));
  size_t at = 0;
  int meshDepth = 0;
  for (const test::Chunk& c : chunks) {
    if (c.id == 0x4100) {
      at = c.start + c.length;
      meshDepth = c.depth;
      break;
    }
  }
  // With no mesh found, the file is left unchanged and the test fails.
  ASSERT_NE(at, 0u);
  // Header of id and length 20, a count of 1, then three zero floats: 6 + 2 + 12 = 20 bytes.
  const Bytes list = le16(0x4110) + le32(20) + le16(1) + Bytes(12, '\0');
  // The mesh and the chunks around it, not its children that end where it ends.
  for (const test::Chunk& c : chunks) {
    // A chunk is lengthened when it is no deeper than the mesh and contains the insertion point;
    // the mesh's own children end exactly there but are deeper, and later siblings start at or
    // after it.
    if (c.depth <= meshDepth && c.start < at && at <= c.start + c.length) {
      // Lengths are rewritten before inserting; every enlarged chunk starts before the insertion
      // point, so its offset stays valid.
      b.replace(c.start + 2, 4, le32(static_cast<uint32_t>(c.length + list.size())));
    }
  }
  // Face indices now have to reach a vertex list read after the faces, which the expected report
  // turns down.
  b.insert(at, list);
}

struct BrokenCase {
  const char* label;
  const char* file;  // relative to the data set
  std::function<void(const fs::path&)> damage;
  // An empty report also means the run must end with status 0.
  std::string report;  // the end of the standard output; empty: a clean run to the banner
  // Compared whole and without regard to case; replaced by the "looked for" line when the run
  // stops on a file that is gone or turned into a folder.
  std::string err;     // the whole standard error
};

// Adapters that turn an edit or fixed content into a damage action on the file's path.
std::function<void(const fs::path&)> edited(Edit edit) {
  return [edit](const fs::path& p) { editFile(p, edit); };
}
std::function<void(const fs::path&)> packed(Edit edit) {
  return [edit](const fs::path& p) { editPacked(p, edit); };
}
std::function<void(const fs::path&)> contents(Bytes bytes) {
  return [bytes](const fs::path& p) { test::writeFile(p, bytes); };
}
void removed(const fs::path& p) { fs::remove(p); }
void folder(const fs::path& p) {
  // The file is deleted and a directory of the same name created, so opening it as a file fails.
  fs::remove(p);
  fs::create_directory(p);
}

// A 24-bit PCX (three planes) of 256 x 256: a red-to-green ramp.
Bytes trueColourPcx() {
  // The 128-byte PCX header: byte 0 marks the format, then version 5, run-length encoding 1 and 8
  // bits per plane; the box 0..255 by 0..255 gives 256 x 256; byte 65 holds 3 planes and byte 66
  // holds 256 bytes per plane line.
  Bytes file(128, '\0');
  file[0] = 0x0A;
  file[1] = 5;
  file[2] = 1;
  file[3] = 8;
  file.replace(8, 4, le16(255) + le16(255));
  file[65] = 3;
  file.replace(66, 2, le16(256));
  for (int y = 0; y < 256; ++y) {
    for (int plane = 0; plane < 3; ++plane) {
      for (int x = 0; x < 256; ++x) {
        // Each row holds one full line per plane: red follows x, green follows y and blue stays at
        // 64.
        const int value = plane == 0 ? x : plane == 1 ? y : 64;
        // In this encoding a byte with both top bits set marks a run, so such a value is written
        // as a run of one: 200 becomes C1 C8.
        if (value >= 0xC0) file += '\xC1';
        file += static_cast<char>(value);
      }
    }
  }
  return file;
}

// Paths use forward slashes, while the reports name the same files with backslashes.
const char* kIntroScene = "scenes/intro/introm27.3ds";
const char* kIntroScript = "scenes/intro/introm27.tex";
const char* kAccesScript = "scenes/acces/accesa2.tex";  // a scene with lens flares
const char* kOeilPicture = "scenes/oeil/eye.pcx";

std::vector<BrokenCase> brokenCases() {
  // The pairs of cases mark boundaries, for instance LENS_MAP 5 is refused while LENS_MAP 4 runs
  // clean; damaged pictures run clean but must name themselves on the error stream.
  return {
      // ---- 3D Studio scenes ----
      {"scene empty", kIntroScene, contents(""), reader3ds("ERROR : Invalid 3DS File !\n"), ""},
      {"scene wrong magic", kIntroScene, edited(putAt(0, le16(0x3D3D))), reader3ds("ERROR : Invalid 3DS File !\n"), ""},
      {"scene truncated", kIntroScene, edited(cutHalf()),
       reader3ds("ERROR : 3DS chunk runs past the end of the file !\n"), ""},
      {"scene missing", kIntroScene, removed, reader3ds("Unable to open 3DS file"), ""},
      {"scene is a folder", kIntroScene, folder, reader3ds("Unable to open 3DS file"), ""},
      {"scene chunk length below its header", kIntroScene, edited(inChunk(0x3D3D, 2, le32(3))),
       reader3ds("ERROR : Bad 3DS chunk length !\n"), ""},
      {"scene chunk length past the file", kIntroScene, edited(inChunk(0x3D3D, 2, le32(0x7FFFFFF0))),
       reader3ds("ERROR : 3DS chunk runs past the end of the file !\n"), ""},
      {"scene vertex count past its chunk", kIntroScene, edited(inChunk(0x4110, 6, le16(0xFFFF))),
       reader3ds("ERROR : vertex list runs past its chunk !\n"), ""},
      {"scene face count past its chunk", kIntroScene, edited(inChunk(0x4120, 6, le16(0xFFFF))),
       reader3ds("ERROR : face list runs past its chunk !\n"), ""},
      {"scene face index out of range", kIntroScene, edited(inChunk(0x4120, 8, le16(0xFFF0))),
       reader3ds("ERROR : Face vertex index out of range !\n"), ""},
      {"scene second vertex list after the faces", kIntroScene, edited(secondVertexList),
       reader3ds("ERROR : Face vertex index out of range !\n"), ""},
      {"scene key count past its chunk", kIntroScene, edited(inChunk(0xB020, 6 + 10, le32(0x10000000))),
       reader3ds("ERROR : key list runs past its chunk !\n"), ""},
      // ---- texture scripts ----
      {"script wrong version", kIntroScript, edited(replaceText("VERSION 13", "VERSION 12")),
       general("La version actuelle de script supportee est : 13\nLa version du script scenes\\intro\\introm27.tex "
               "devant etre utilisee est : 12\n"),
       ""},
      {"script without FRAME_RATE", kIntroScript, edited(replaceText("FRAME_RATE", "FRAME_RAT")),
       keyMissing("scenes\\intro\\introm27.tex", "FRAME_RATE"), ""},
      {"script frame rate not a number", kIntroScript, edited(replaceText("FRAME_RATE 1", "FRAME_RATE x")), "", ""},
      {"script empty", "scenes/vent/ventil2b.tex", contents(""), keyMissing("scenes\\vent\\ventil2b.tex", "FRAME_RATE"),
       ""},
      {"script is a folder", "scenes/vent/ventil2b.tex", folder,
       general("fopen failure - unable to open scenes\\vent\\ventil2b.tex in vrk_getFrameRate in scntools\n"), ""},
      {"script flare block missing", kAccesScript, edited(replaceText("OMNI_LIGHT", "OMNI_LIGHTS")),
       lensKeyMissing("scenes\\acces\\accesa2.tex", "OMNI_LIGHT"), ""},
      {"script flare cycle too long", kAccesScript, edited(replaceText("NBR_FRAME 6", "NBR_FRAME 2000000000")),
       general("malloc failure - S.omniLight[0].frame in vrk_readAndModifyLensFlares\n"), ""},
      {"script LENS_MAP one past the pictures", kAccesScript, edited(replaceText("LENS_MAP 0", "LENS_MAP 5")),
       general("Attention index lensMap trop grand compare au nombre de texture r\x82" "ellement charge\n"), ""},
      {"script LENS_MAP equal to the pictures", kAccesScript, edited(replaceText("LENS_MAP 0", "LENS_MAP 4")), "", ""},
      {"script FILE in a comment", kAccesScript, edited(replaceText("LENS_TEXTURE", "/* FILE x */ LENS_TEXTURE")), "",
       ""},
      // ---- packed pictures ----
      {"picture truncated", "datas/logoc4.vpk", packed(cutHalf()), "", damagedNotice("datas\\logoc4.vpk")},
      {"picture stream damaged", "datas/logoc4.vpk", edited([](Bytes& b) { b.replace(b.size() / 2, 64, Bytes(64, 'x')); }),
       "", damagedNotice("datas\\logoc4.vpk")},
      {"picture empty", "datas/logoc4.vpk", contents(""), "", damagedNotice("datas\\logoc4.vpk")},
      {"picture missing", "datas/logoc4.vpk", removed, general("gzopen error\n"), ""},
      {"picture is a folder", "datas/logoc4.vpk", folder, general("gzopen error\n"), ""},
      {"8-bit picture missing", "datas/logomask.vpk", removed,
       general("Can't open file : datas\\logomask.vpk in vrk_loadPackedRaw_8bpp\n"), ""},
      {"texture picture truncated", "scenes/intro/floor.vpk", packed(cutTo(500)), "",
       damagedNotice("scenes\\intro\\floor.VPK")},
      // ---- PCX pictures ----
      {"pcx four bits", kOeilPicture, edited(putAt(3, Bytes(1, '\4'))),
       general("Erreur in vrk_loadPCX- Cette image n'est pas en 256 couleurs\n"), ""},
      {"pcx rows cut short", kOeilPicture, edited(cutTo(1000)), "", damagedNotice("scenes\\oeil\\eye.PCX")},
      {"pcx true colour", kOeilPicture, contents(trueColourPcx()), "", ""},
      {"pcx box too large", kOeilPicture, edited(putAt(8, le16(0xFFFF) + le16(0xFFFF))),
       general("Impossible d'allocationner surfaceBuffer pour scenes\\oeil\\eye.PCX\n"), ""},
      {"pcx missing", kOeilPicture, removed, general("Impossible d'ouvrir le ficher scenes\\oeil\\eye.PCX\n"), ""},
      // ---- precalculated tracks ----
      {"track truncated", "scenes/intro/introm27.vpk", packed(cutHalf()),
       general("uncomprLen (11524 bytes) != size (23048 bytes) in vrk_trackLoad\n"), ""},
      {"track missing", "scenes/intro/introm27.vpk", removed, general("gzopen failure - file in vrk_loadTrack\n"), ""},
      // ---- paths, tables, raw textures, font ----
      {"camera path empty", "datas/tunnel.mvt", contents(""), general("path file datas\\tunnel.mvt is shorter than it should be\n"),
       ""},
      {"camera path count past its records", "datas/tunnel.mvt", edited(putAt(0, Bytes("\x00\x24\x74\x49", 4))),
       general("path file datas\\tunnel.mvt is shorter than it should be\n"), ""},
      {"camera path count not a number", "datas/sphere.mvt", edited(putAt(0, Bytes("\x00\x00\xc0\x7f", 4))),
       general("path file datas\\sphere.mvt has no valid record count\n"), ""},
      {"light path missing", "datas/tunnel.lgt", removed, general("unable to open path file datas\\tunnel.lgt\n"), ""},
      {"colour table short", "datas/tunnclut.dat", edited(cutHalf()),
       general("clut file datas\\TUNNCLUT.DAT is shorter than it should be\n"), ""},
      {"raw textures short", "datas/total.raw", edited(cutHalf()),
       general("texture file datas\\total.raw is shorter than it should be\n"), ""},
      {"font missing", "vrkdata/font4x7.raw", removed, "", ""},
      {"font short", "vrkdata/font4x7.raw", edited(cutTo(100)), "", ""},
      // ---- initialisation script and music ----
      {"initialisation script empty", "VRK.INI", contents(""), keyMissing("", "TEXTURE_SCRIPT"), ""},
      {"initialisation script is a folder", "VRK.INI", folder, general("Unable to open initialisation script !\n"), ""},
      {"module not a module", "vemo-2.xm", contents("not music"), general("MIDAS error: Invalid module file\n"), ""},
      {"module truncated", "vemo-3.xm", edited(cutTo(60)), general("MIDAS error: Invalid module file\n"), ""},
  };
}

TEST(BrokenFiles, EachEndsInItsReportOrRunsClean) {
  test::TempDir work;
  // Everything is damaged in a copy, so the generated set stays the source for packed edits and
  // for restoring files.
  fs::copy(test::generatedDataDir(), work.path(), fs::copy_options::recursive);
  // All cases share one copy one after another, so each must restore its file before the next
  // runs.
  for (const BrokenCase& c : brokenCases()) {
    SCOPED_TRACE(c.label);
    const fs::path target = work / c.file;
    {
      // Scoped to the damage step only, giving editPacked a current directory it can resolve
      // target against.
      test::ScopedCurrentDir cd(work.path());
      c.damage(target);
    }
    const test::ProgramRun run = test::runProgram(test::vrkProgramPath(), {"--headless", "--hold", "escape@10"}, work.path());
    if (c.report.empty()) {
      EXPECT_EQ(run.status, 0);
      // On failure the message shows only the last 400 characters of the output, or all of it when
      // shorter.
      EXPECT_TRUE(run.out.ends_with(kBanner)) << run.out.substr(run.out.size() > 400 ? run.out.size() - 400 : 0);
    } else {
      EXPECT_EQ(run.status, 255);
      EXPECT_TRUE(run.out.ends_with(c.report)) << run.out.substr(run.out.size() > 400 ? run.out.size() - 400 : 0);
    }
    // A file taken away or made a folder, when the run stops on it, is named in full on the
    // error stream with what to do (the name as the show spells it: compared in any case).
    std::string expectedErr = c.err;
    // Checked after the run, because removed and folder cases leave target missing or a directory.
    if (!fs::is_regular_file(target) && !c.report.empty()) {
      // The path is canonical, so a temporary directory reached through a link still matches what
      // the program prints.
      expectedErr = "vrk: looked for " + (fs::canonical(work.path()) / c.file).string() + " (" +
                    (fs::is_directory(target) ? "a folder, not a file" : "not found") +
                    "): make a data set with vrkdata DIR, or name one with --data DIR\n";
    }
    auto lower = [](std::string text) {
      // The cast to unsigned char keeps bytes above 127 valid for tolower.
      for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      return text;
    };
    EXPECT_EQ(lower(run.err), lower(expectedErr));
    // Put the file back.
    fs::remove_all(target);
    fs::copy(test::generatedDataDir() / c.file, target);
  }
}

}  // namespace
}  // namespace vrk
