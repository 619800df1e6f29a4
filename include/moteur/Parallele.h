#ifndef MOTEUR_PARALLELE_H
#define MOTEUR_PARALLELE_H

#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

namespace moteur
{
// The cores this process may run on.
unsigned NombreDeCoeurs();

// Runs travail(0) ... travail(parts - 1), on as many threads as could be
// started (the calling thread does part 0 and every part whose thread could
// not start), and waits for them all.
template <class F> void EnParallele(size_t parts, F travail)
{
    std::vector<std::thread> fils;
    fils.reserve(parts);
    size_t demarres = 1;
    try
    {
        for (; demarres < parts; ++demarres)
            fils.emplace_back(travail, demarres);
    }
    catch (const std::system_error&)
    {
    }
    travail(size_t(0));
    for (size_t f = demarres; f < parts; ++f)
        travail(f);
    for (std::thread& t : fils)
        t.join();
}
} // namespace moteur

#endif
