// Shared generated data set and readers of the data tests.
#include "data_fixture.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "core/dosfile.h"
#include "little_endian.h"

namespace vrk::test {

namespace {

// The generated tree is shared by every test process of one build: ctest runs each test in
// a process of its own, and generating the set (with its sector-mode tracks) in each would
// dominate the suite's time. It lives beside the test program, is rebuilt whenever the
// test program changes (the generator is linked into it), and is made under a file lock so
// parallel test processes wait for one generation. Tests treat it as read-only.
struct Generated {
  std::filesystem::path dir;
  data::GenerateResult result;
};

// What identifies the test program: its size and modification time.
std::string programIdentity() {
  struct stat info;
  if (::stat("/proc/self/exe", &info) != 0) return "unknown";
  return std::to_string(info.st_size) + " " + std::to_string(info.st_mtim.tv_sec) + "." +
         std::to_string(info.st_mtim.tv_nsec);
}

std::string describeResult(const data::GenerateResult& result) {
  std::ostringstream out;
  out << result.files << ' ' << result.bytes << ' ' << result.scenes.size() << '\n';
  for (const data::SceneSummary& s : result.scenes) {
    out << s.file3ds << '\n' << s.textureScript << '\n' << s.textureScriptDos << '\n' << s.track << "\n"
        << s.objects << ' ' << s.frames << ' ' << s.faces << '\n';
  }
  return out.str();
}

bool readResult(std::istream& in, data::GenerateResult& result) {
  size_t scenes = 0;
  if (!(in >> result.files >> result.bytes >> scenes)) return false;
  in.ignore(1);
  result.scenes.resize(scenes);
  for (data::SceneSummary& s : result.scenes) {
    std::getline(in, s.file3ds);
    std::getline(in, s.textureScript);
    std::getline(in, s.textureScriptDos);
    std::getline(in, s.track);
    if (!(in >> s.objects >> s.frames >> s.faces)) return false;
    in.ignore(1);
  }
  return true;
}

Generated makeGenerated() {
  Generated g;
  g.dir = std::filesystem::path(VRK_BINARY_DIR) / "generated-test-data";
  const std::string stampPath = g.dir.string() + ".stamp";
  const int lock = ::open((g.dir.string() + ".lock").c_str(), O_CREAT | O_RDWR, 0644);
  if (lock >= 0) ::flock(lock, LOCK_EX);
  const std::string identity = programIdentity();
  std::ifstream stampIn(stampPath);
  std::string stampedIdentity;
  if (!(stampIn && std::getline(stampIn, stampedIdentity) && stampedIdentity == identity &&
        readResult(stampIn, g.result) && std::filesystem::exists(g.dir))) {
    std::error_code ignored;
    std::filesystem::remove(stampPath, ignored);
    std::filesystem::remove_all(g.dir, ignored);
    g.result = data::generateDataSet(g.dir.string(), false);
    std::ofstream stampOut(stampPath);
    stampOut << identity << '\n' << describeResult(g.result);
  }
  if (lock >= 0) ::close(lock);  // closing releases the lock
  return g;
}

Generated& generated() {
  static Generated instance = makeGenerated();
  return instance;
}

// Containers: children follow the header directly, or after the chunk's own data.
bool childrenOffset(const std::vector<uint8_t>& d, uint16_t id, size_t data, size_t end, size_t& children) {
  switch (id) {
    case 0x4D4D: case 0x3D3D: case 0xAFFF: case 0xA200: case 0xB000: case 0x4100:
    case 0xB002: case 0xB003: case 0xB004: case 0xB005:
      children = data;
      return true;
    case 0x4000: {
      size_t p = data;
      while (p < end && d[p] != 0) ++p;
      children = p + 1;
      return true;
    }
    case 0x4120:
      if (data + 2 > end) return false;
      children = data + 2 + 8 * static_cast<size_t>(readLe16(d, data));
      return true;
    case 0x4600:
      children = data + 12;
      return true;
    default:
      return false;
  }
}

void walk(const std::vector<uint8_t>& d, size_t start, size_t end, int depth, std::vector<Chunk>& out) {
  size_t p = start;
  while (p < end) {
    if (p + 6 > end) {
      ADD_FAILURE() << "chunk header beyond its parent at " << p;
      return;
    }
    const uint16_t id = readLe16(d, p);
    const size_t length = readLe32(d, p + 2);
    if (length < 6 || p + length > end) {
      ADD_FAILURE() << "chunk 0x" << std::hex << id << " at " << std::dec << p << " has length " << length
                    << " beyond its parent's end " << end;
      return;
    }
    out.push_back({id, p, length, depth});
    size_t children = 0;
    if (childrenOffset(d, id, p + 6, p + length, children)) {
      if (children > p + length) {
        ADD_FAILURE() << "data of chunk 0x" << std::hex << id << " overruns it";
        return;
      }
      walk(d, children, p + length, depth + 1, out);
    }
    p += length;
  }
  if (p != end) ADD_FAILURE() << "children do not fill their parent exactly";
}

}  // namespace

const std::filesystem::path& generatedDataDir() { return generated().dir; }
const data::GenerateResult& generatedDataResult() { return generated().result; }

std::vector<uint8_t> readGenerated(const std::string& dosName) {
  ScopedCurrentDir cwd(generatedDataDir());
  std::vector<uint8_t> bytes;
  gzFile file = openDosGzFile(dosName);
  if (!file) return bytes;
  uint8_t buffer[65536];
  for (;;) {
    const int n = gzread(file, buffer, sizeof buffer);
    if (n <= 0) break;
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  gzclose(file);
  return bytes;
}

std::vector<std::string> scriptTokens(const std::string& text) {
  std::vector<std::string> tokens;
  std::string current;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      if (!current.empty()) tokens.push_back(current), current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) tokens.push_back(current);
  return tokens;
}

std::vector<Chunk> walkChunks(const std::vector<uint8_t>& file) {
  std::vector<Chunk> chunks;
  walk(file, 0, file.size(), 0, chunks);
  return chunks;
}

}  // namespace vrk::test
