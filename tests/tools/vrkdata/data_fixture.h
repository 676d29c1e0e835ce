// A generated data set shared by the data tests (generated once per test run), and small
// readers for what the tests look at: decompressed bytes, scripts as tokens, 3DS chunks.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "test_util.h"
#include "tools/vrkdata/generate.h"

namespace vrk::test {

// The generated tree, made once per build of the test program and shared by its processes
// (read-only: a test that changes files works on a copy).
const std::filesystem::path& generatedDataDir();
const data::GenerateResult& generatedDataResult();

// Whole file through the DOS name resolver (relative to the generated tree), decompressed
// when it is a gzip stream (plain files come back unchanged).
std::vector<uint8_t> readGenerated(const std::string& dosName);

// Script tokens: maximal runs of non-blank characters.
std::vector<std::string> scriptTokens(const std::string& text);

// One chunk of a 3D Studio file.
struct Chunk {
  uint16_t id;
  size_t start;   // offset of the header
  size_t length;  // including the header
  int depth;
};

// Walks the chunk tree, descending into the container chunks the scene reader descends
// into; fails the current test (and stops descending) when a length is inconsistent.
std::vector<Chunk> walkChunks(const std::vector<uint8_t>& file);

}  // namespace vrk::test
