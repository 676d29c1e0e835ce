// Reader of precalculated visibility tracks.
#include "engine/track.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <zlib.h>

#include "core/bytes.h"
#include "core/console.h"
#include "core/dosfile.h"
#include "core/errors.h"
#include "engine/scene.h"

namespace vrk {

namespace {

constexpr int64_t kTrackHeaderBytes = 8;  // nbrObj, nbrFrame

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
struct GzCloser {
  void operator()(gzFile file) const { gzclose(file); }
};

// Only the first count rows are freed, so partly built arrays can be released on failure.
void freeRows(int32_t** rows, int32_t count) {
  for (int32_t i = 0; i < count; ++i) std::free(rows[i]);
  std::free(rows);
}

}  // namespace

void vrk_loadTrack(const char* fileName, int64_t expectedSize) {
  Scene& s = *currentScene;
  // Rows are freed only when a track is marked loaded. trackLoaded is cleared before any later
  // failure, so a fatal report leaves the scene with no track.
  if (s.trackLoaded == 1 && s.precaBuffer) freeRows(s.precaBuffer, s.nbrobj);
  if (s.trackLoaded == 1) s.precaBuffer = nullptr;
  s.trackLoaded = 0;
  if (!fileName) return;

  // The size the scene asks for is what the buffer and the read can hold.
  std::unique_ptr<uint8_t, FreeDeleter> buffer;
  // A size below the 8-byte header, or beyond what the read lengths can express, leaves the buffer
  // null and is reported as an allocation failure.
  if (expectedSize >= kTrackHeaderBytes && expectedSize <= INT32_MAX) {
    buffer.reset(static_cast<uint8_t*>(std::malloc(static_cast<size_t>(expectedSize))));
  }
  if (!buffer) fatalError("malloc failure - temp in vrk_loadTrack\n");

  std::unique_ptr<gzFile_s, GzCloser> file(openDosGzFile(fileName));
  if (!file) fatalError("gzopen failure - file in vrk_loadTrack\n");
  int64_t got = 0;
  // gzread may return fewer bytes than asked. A return of 0 ends the loop early, and the size
  // check then rejects a short file.
  while (got < expectedSize) {
    const int n = gzread(file.get(), buffer.get() + got, static_cast<unsigned>(expectedSize - got));
    if (n < 0) checkGzMemory(file.get(), fileName);
    if (n <= 0) break;
    got += n;
  }
  if (got != expectedSize) {
    fatalErrorf("uncomprLen (%d bytes) != size (%d bytes) in vrk_trackLoad\n", static_cast<int>(got),
                static_cast<int>(expectedSize));
  }

  ByteReader track(buffer.get(), static_cast<size_t>(expectedSize));
  const int32_t nbrObj = static_cast<int32_t>(track.readU32());
  const int32_t nbrFrame = static_cast<int32_t>(track.readU32());
  traceOut("obj : %d\n", nbrObj);
  traceOut("frame : %d\n", nbrFrame);
  if (nbrObj != s.nbrobj) fatalError("nbrObj!=S.nbrobj in vrk_loadTrack\n");
  if (nbrFrame != s.nbrframe) fatalError("nbrFrame!=S.nbrframe in vrk_loadTrack\n");
  // The header matches the scene, so the flags fill the expected size exactly.
  if (static_cast<int64_t>(nbrObj) * nbrFrame * 4 + kTrackHeaderBytes != expectedSize) {
    fatalError("uncomprLen != size in vrk_trackLoad\n");
  }

  // At least one entry is allocated, so zero objects still yields a non-null array.
  int32_t** rows = static_cast<int32_t**>(std::calloc(nbrObj > 0 ? static_cast<size_t>(nbrObj) : 1, sizeof(int32_t*)));
  if (!rows) fatalError("malloc failure - S.precaBuffer in vrk_loadTrack\n");
  // The reported memory counts the pointer array plus every row.
  uint32_t bytes = static_cast<uint32_t>(nbrObj) * kPointerBytes;
  for (int32_t i = 0; i < nbrObj; ++i) {
    rows[i] = static_cast<int32_t*>(std::malloc((nbrFrame > 0 ? static_cast<size_t>(nbrFrame) : 1) * sizeof(int32_t)));
    if (!rows[i]) {
      freeRows(rows, i);
      fatalError("malloc failure - S.precaBuffer innerloop in vrk_loadTrack\n");
    }
    bytes += static_cast<uint32_t>(nbrFrame) * 4;
    for (int32_t j = 0; j < nbrFrame; ++j) {
      const int32_t value = static_cast<int32_t>(track.readU32());
      // Every flag must be 0 or 1. Row i is already allocated, so i + 1 rows are freed.
      if (value != 0 && value != 1) {
        freeRows(rows, i + 1);
        fatalError("Data failure\n");
      }
      rows[i][j] = value;
    }
  }
  // The rows are published and trackLoaded is set only after every flag has been read and checked.
  s.precaBuffer = rows;
  s.memUsed += bytes;
  s.trackLoaded = 1;
}

}  // namespace vrk
