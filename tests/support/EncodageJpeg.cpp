#include "EncodageJpeg.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <stdexcept>

namespace imagestest
{
namespace
{
// libjpeg's errors come back to the encoding through a jump, never an
// exception through its C frames.
struct Erreurs
{
    jpeg_error_mgr mgr;
    std::jmp_buf retour;
    char texte[JMSG_LENGTH_MAX];
};

[[noreturn]] void Erreur(j_common_ptr cinfo)
{
    Erreurs* e = reinterpret_cast<Erreurs*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, e->texte);
    std::longjmp(e->retour, 1);
}

// Deterministic texture: a gradient with noise, so that missing data shows.
void Texture(unsigned largeur, int composantes, unsigned y, unsigned char* ligne)
{
    for (unsigned x = 0; x < largeur; ++x)
        for (int c = 0; c < composantes; ++c)
        {
            unsigned h = (x * 73856093u) ^ (y * 19349663u) ^ (unsigned(c) * 83492791u);
            h = (h ^ (h >> 13)) * 0x5bd1e995u;
            ligne[x * unsigned(composantes) + unsigned(c)] =
                static_cast<unsigned char>((x + 2 * y + 60 * unsigned(c)) / 3 + (h >> 28));
        }
}
} // namespace

std::string EncodeJpeg(const ReglagesJpeg& r)
{
    jpeg_compress_struct cinfo;
    Erreurs erreurs;
    cinfo.err = jpeg_std_error(&erreurs.mgr);
    erreurs.mgr.error_exit = Erreur;
    unsigned char* tampon = nullptr;
    unsigned long taille = 0;
    // Everything the jump may cross is made before it is set.
    std::vector<jpeg_scan_info> script;
    for (const Balayage& b : r.balayages)
    {
        jpeg_scan_info s{};
        s.comps_in_scan = static_cast<int>(b.composantes.size());
        for (size_t i = 0; i < b.composantes.size() && i < MAX_COMPS_IN_SCAN; ++i)
            s.component_index[i] = b.composantes[i];
        s.Ss = b.debut;
        s.Se = b.fin;
        s.Ah = b.ah;
        s.Al = b.al;
        script.push_back(s);
    }
    std::vector<unsigned char> ligne(size_t(r.largeur) * unsigned(r.composantes));
    if (setjmp(erreurs.retour))
    {
        jpeg_destroy_compress(&cinfo);
        std::free(tampon);
        throw std::runtime_error(std::string("libjpeg: ") + erreurs.texte);
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &tampon, &taille);
    cinfo.image_width = r.largeur;
    cinfo.image_height = r.hauteur;
    cinfo.input_components = r.composantes;
    cinfo.in_color_space = r.composantes == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, r.qualite, TRUE);
    cinfo.arith_code = r.arithmetique ? TRUE : FALSE;
    cinfo.restart_interval = r.redemarrage;
    if (r.progressif)
        jpeg_simple_progression(&cinfo);
    if (!script.empty())
    {
        cinfo.scan_info = script.data();
        cinfo.num_scans = static_cast<int>(script.size());
    }
    for (size_t i = 0; i < r.identifiants.size() && int(i) < cinfo.num_components; ++i)
        cinfo.comp_info[i].component_id = r.identifiants[i];
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height)
    {
        if (r.pixels)
            r.pixels(cinfo.next_scanline, ligne.data());
        else
            Texture(r.largeur, r.composantes, cinfo.next_scanline, ligne.data());
        JSAMPROW rangee = ligne.data();
        jpeg_write_scanlines(&cinfo, &rangee, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::string octets(reinterpret_cast<const char*>(tampon), taille);
    std::free(tampon);
    return octets;
}
} // namespace imagestest
