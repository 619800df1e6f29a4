// Preloaded into a program: writes each mallopt call it makes to standard
// error ("mallopt PARAMETER VALUE"), then lets the C library do it.
#include <dlfcn.h>

#include <cstdio>

extern "C" int mallopt(int parametre, int valeur)
{
    using Fonction = int (*)(int, int);
    static const Fonction suivante = reinterpret_cast<Fonction>(dlsym(RTLD_NEXT, "mallopt"));
    std::fprintf(stderr, "mallopt %d %d\n", parametre, valeur);
    return suivante ? suivante(parametre, valeur) : 0;
}
