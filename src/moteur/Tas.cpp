#include "moteur/Tas.h"

#include <sys/mman.h>
#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

namespace moteur
{
// Pixel buffers of tens or hundreds of megabytes, several per image: served
// from the heap and reused from one image and one output to the next instead
// of being mapped, zero-filled and unmapped each time; given back when an
// engine is destroyed (at the end of a run). The engine runs on a worker
// thread, whose own arena could not keep such blocks: one arena for the
// process, set before any thread starts. It shares this object file with
// the functions the engine calls, so that a program linking the engine from
// a static archive has it too.
namespace
{
struct GrandsBlocsGardes
{
    GrandsBlocsGardes()
    {
#ifdef __GLIBC__
        mallopt(M_ARENA_MAX, 1);
        mallopt(M_MMAP_THRESHOLD, std::numeric_limits<int>::max());
        mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
#endif
    }
} grands_blocs_gardes;
} // namespace

// The large buffers of one photo (the framed image, the encoder's
// coefficients) on huge pages: a few hundred page faults instead of tens or
// hundreds of thousands. The heap is grown to hold them, a piece at a time,
// and kept, as above.
void PrepareTas(size_t octets)
{
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
    // A piece at a time, and never for more than a photo within the limits needs.
    constexpr size_t piece = size_t(256) << 20, au_plus = size_t(1) << 34;
    std::vector<void*> blocs;
    uintptr_t debut = UINTPTR_MAX;
    for (size_t fait = 0; fait < octets && octets < au_plus; fait += piece)
    {
        void* bloc = std::malloc(std::min(piece, octets - fait));
        if (!bloc)
            break;
        debut = std::min(debut, reinterpret_cast<uintptr_t>(bloc));
        blocs.push_back(bloc);
    }
    const uintptr_t fin = reinterpret_cast<uintptr_t>(sbrk(0));
    for (auto b = blocs.rbegin(); b != blocs.rend(); ++b)
        std::free(*b);
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    debut &= ~(page - 1);
    if (!blocs.empty() && fin > debut)
        madvise(reinterpret_cast<void*>(debut), fin - debut, MADV_HUGEPAGE);
#else
    (void)octets;
#endif
}

void RendsLeTas()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}
} // namespace moteur
