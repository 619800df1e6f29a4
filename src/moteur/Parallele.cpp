/*
 * Counts the CPUs this process may run on from its affinity mask, otherwise falling back to
 * hardware_concurrency, and never returns less than 1.
 */
#include "moteur/Parallele.h"

#include <sched.h>

#include <algorithm>

namespace moteur
{
unsigned NombreDeCoeurs()
{
    cpu_set_t coeurs;
    if (sched_getaffinity(0, sizeof coeurs, &coeurs) == 0 && CPU_COUNT(&coeurs) > 0)
        return static_cast<unsigned>(CPU_COUNT(&coeurs));
    return std::max(1u, std::thread::hardware_concurrency());
}
} // namespace moteur
