/*
 * Encodes test JPEGs in memory with libjpeg and rewrites bytes of finished files. EncodeJpeg turns
 * the settings into a scan script and installs an error handler that jumps back instead of
 * returning. It then compresses rows, filled by the caller's callback or by Texture, into a buffer
 * libjpeg grows, and copies that buffer into a string. The byte editors walk the marker stream
 * through Segments and Longueur. AvecSegment inserts a segment built by Segment, AvecBande
 * rewrites every scan header in place, and the XMP helpers build segment bodies.
 */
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
    // Must stay the first member: Erreur casts the jpeg_error_mgr pointer libjpeg holds back to
    // the whole struct.
    jpeg_error_mgr mgr;
    // Set by the setjmp in EncodeJpeg; Erreur jumps to it.
    std::jmp_buf retour;
    // Filled by format_message before the jump and read by the setjmp branch.
    char texte[JMSG_LENGTH_MAX];
};

// Installed as error_exit, which libjpeg expects never to return. It formats the message, then
// jumps to EncodeJpeg's setjmp, where the compressor is destroyed and an exception is thrown.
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
            // The same x, y and component always give the same byte. At x = y = c = 0 the hash is
            // 0, so the byte is 0.
            unsigned h = (x * 73856093u) ^ (y * 19349663u) ^ (unsigned(c) * 83492791u);
            h = (h ^ (h >> 13)) * 0x5bd1e995u;
            // The gradient plus the top four bits of the hash (0 to 15) are cast to unsigned char,
            // so the values wrap past 255.
            ligne[x * unsigned(composantes) + unsigned(c)] =
                static_cast<unsigned char>((x + 2 * y + 60 * unsigned(c)) / 3 + (h >> 28));
        }
}

// Big-endian length stored after the marker at i. It counts its own two bytes but not the marker,
// so the next marker is at i + 2 + length.
size_t Longueur(const std::string& jpeg, size_t i)
{
    return (static_cast<size_t>(static_cast<unsigned char>(jpeg[i + 2])) << 8) |
           static_cast<unsigned char>(jpeg[i + 3]);
}

// Where the segments of `marqueur` begin, past the entropy-coded data.
std::vector<size_t> Segments(const std::string& jpeg, unsigned char marqueur)
{
    std::vector<size_t> positions;
    // Starts past SOI and needs four bytes left to read a marker and its length.
    for (size_t i = 2; i + 4 <= jpeg.size();)
    {
        const unsigned char m = static_cast<unsigned char>(jpeg[i + 1]);
        // Bytes that do not begin a marker, and FF fill bytes, advance one at a time. This is how
        // the entropy-coded data after a scan header is crossed.
        if (jpeg[i] != '\xFF' || m == 0xFF)
            ++i;
        else if (m == 0x00 || (m >= 0xD0 && m <= 0xD7))
            i += 2;
        else if (m == 0xD9)
            break;
        else
        {
            // FF00 (stuffed byte) and RST0 to RST7 have no length and are skipped whole; EOI ends
            // the walk. Any other marker is skipped by its length: an SOS at 100 with length 12
            // moves i to 114.
            if (m == marqueur)
                positions.push_back(i);
            i += 2 + Longueur(jpeg, i);
        }
    }
    return positions;
}

std::string Segment(unsigned char marqueur, const std::string& corps)
{
    // The length field counts itself: a 10-byte body is written as 12. The largest body is
    // therefore 65533 bytes.
    const size_t longueur = corps.size() + 2;
    if (longueur > 0xFFFF)
        throw std::length_error("segment JPEG trop long");
    return std::string{'\xFF', static_cast<char>(marqueur), static_cast<char>(longueur >> 8),
                       static_cast<char>(longueur & 0xFF)} +
           corps;
}
} // namespace

std::string EncodeJpeg(const ReglagesJpeg& r)
{
    jpeg_compress_struct cinfo;
    Erreurs erreurs;
    cinfo.err = jpeg_std_error(&erreurs.mgr);
    erreurs.mgr.error_exit = Erreur;
    // Allocated and grown by jpeg_mem_dest with malloc, hence the free on both the error path and
    // the normal path.
    unsigned char* tampon = nullptr;
    unsigned long taille = 0;
    // Everything the jump may cross is made before it is set.
    std::vector<jpeg_scan_info> script;
    for (const Balayage& b : r.balayages)
    {
        // Zero-initialised, so component slots not filled stay 0.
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
    // One row of largeur × composantes bytes, reused for every scanline.
    std::vector<unsigned char> ligne(size_t(r.largeur) * unsigned(r.composantes));
    // Returns 0 when first set and nonzero when Erreur jumps. The jump branch releases the
    // compressor and any partial buffer, then throws libjpeg's message.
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
    // jpeg_set_defaults reads in_color_space, so it must come after it. Every setting below
    // overrides a default.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, r.qualite, TRUE);
    cinfo.arith_code = r.arithmetique ? TRUE : FALSE;
    cinfo.restart_interval = r.redemarrage;
    if (r.progressif)
        jpeg_simple_progression(&cinfo);
    // An explicit script replaces the progression set just above. libjpeg keeps the pointer, so
    // script must not change until compression ends.
    if (!script.empty())
    {
        cinfo.scan_info = script.data();
        cinfo.num_scans = static_cast<int>(script.size());
    }
    // Set after the defaults, which assign their own ids. Extra ids beyond the frame's components
    // are ignored.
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
    // jpeg_finish_compress has written EOI; the bytes are copied before the buffer is freed.
    std::string octets(reinterpret_cast<const char*>(tampon), taille);
    std::free(tampon);
    return octets;
}

std::string AvecSegment(const std::string& jpeg, unsigned char marqueur, const std::string& corps)
{
    // Assumes the first segment starts right after SOI: with a 16-byte JFIF header, apres is 20.
    const size_t apres = 2 + 2 + Longueur(jpeg, 2);
    return jpeg.substr(0, apres) + Segment(marqueur, corps) + jpeg.substr(apres);
}

std::string PaquetXmp(const std::string& descriptions)
{
    // Wraps the descriptions in the packet header, the xmpmeta element and the RDF root, with the
    // packet trailer at the end.
    return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
           " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n" +
           descriptions +
           " </rdf:RDF>\n"
           "</x:xmpmeta>\n"
           "<?xpacket end=\"w\"?>";
}

std::string CorpsXmp(const std::string& paquet)
{
    // The explicit length keeps the identifier's terminating NUL: 28 characters plus the NUL make
    // 29 bytes.
    return std::string("http://ns.adobe.com/xap/1.0/\0", 29) + paquet;
}

std::string CorpsPhotoshop(const std::string& paquet)
{
    const size_t n = paquet.size();
    // 22 bytes: the signature with its NUL, the resource type, the resource id and an empty name,
    // before the size.
    std::string corps = std::string("Photoshop 3.0\0"
                                    "8BIM\x04\x24\0\0",
                                    22);
    corps += {static_cast<char>(n >> 24), static_cast<char>((n >> 16) & 0xFF),
              static_cast<char>((n >> 8) & 0xFF), static_cast<char>(n & 0xFF)};
    // The body's size is written big-endian on four bytes. A body of odd size is padded with one
    // NUL: 301 bytes get a 302nd.
    return corps + paquet + (n % 2 ? std::string(1, '\0') : "");
}

// A description with its namespaces declared on the element itself.
const char* const HISTORIQUE_PHOTOSHOP =
    "  <rdf:Description rdf:about=\"\"\n"
    "    xmlns:xmpMM=\"http://ns.adobe.com/xap/1.0/mm/\"\n"
    "    xmlns:stEvt=\"http://ns.adobe.com/xap/1.0/sType/ResourceEvent#\">\n"
    "   <xmpMM:History>\n"
    "    <rdf:Seq>\n"
    "     <rdf:li stEvt:action=\"saved\" stEvt:when=\"2020-01-14T11:53:16+08:00\""
    " stEvt:changed=\"/\"/>\n"
    "    </rdf:Seq>\n"
    "   </xmpMM:History>\n"
    "  </rdf:Description>\n";

// A description nesting sequences and descriptions several levels deep.
const char* const RETOUCHE_LIGHTROOM =
    "  <rdf:Description rdf:about=\"\"\n"
    "    xmlns:crs=\"http://ns.adobe.com/camera-raw-settings/1.0/\">\n"
    "   <crs:PaintBasedCorrections>\n"
    "    <rdf:Seq>\n"
    "     <rdf:li>\n"
    "      <rdf:Description crs:What=\"Correction\" crs:CorrectionAmount=\"1.000000\">\n"
    "       <crs:CorrectionMasks>\n"
    "        <rdf:Seq>\n"
    "         <rdf:li>\n"
    "          <rdf:Description crs:What=\"Mask/Paint\" crs:MaskValue=\"1.000000\""
    " crs:Radius=\"0.101330\" crs:Flow=\"1.000000\">\n"
    "           <crs:Dabs>\n"
    "            <rdf:Seq>\n"
    "             <rdf:li>d 0.488959 0.474409</rdf:li>\n"
    "            </rdf:Seq>\n"
    "           </crs:Dabs>\n"
    "          </rdf:Description>\n"
    "         </rdf:li>\n"
    "        </rdf:Seq>\n"
    "       </crs:CorrectionMasks>\n"
    "      </rdf:Description>\n"
    "     </rdf:li>\n"
    "    </rdf:Seq>\n"
    "   </crs:PaintBasedCorrections>\n"
    "  </rdf:Description>\n";

std::string AvecBande(const std::string& jpeg, int debut, int fin, int approximation)
{
    std::string octets = jpeg;
    for (size_t i : Segments(jpeg, 0xDA))
    {
        // The component count sits after FF DA and the two length bytes. The band bytes come after
        // 2 bytes per component: with 3 components the band starts at i + 11.
        const size_t ns = static_cast<unsigned char>(octets[i + 4]);
        const size_t bande = i + 5 + 2 * ns;
        octets[bande] = static_cast<char>(debut);
        octets[bande + 1] = static_cast<char>(fin);
        octets[bande + 2] = static_cast<char>(approximation);
    }
    return octets;
}

std::string AvecVersionJfif(const std::string& jpeg, int majeure, int mineure)
{
    std::string octets = jpeg;
    const size_t jfif = octets.find(std::string("JFIF\0", 5));
    if (jfif == std::string::npos)
        throw std::invalid_argument("pas d'en-tête JFIF");
    // The two version bytes follow the five-byte identifier. Only the first occurrence of the
    // identifier in the file is changed.
    octets[jfif + 5] = static_cast<char>(majeure);
    octets[jfif + 6] = static_cast<char>(mineure);
    return octets;
}
} // namespace imagestest
