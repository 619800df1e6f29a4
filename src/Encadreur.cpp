/*
 * Frames JPEG photos one at a time, using settings given beforehand through the setters: frame
 * widths as percentages of the photo's long side, frame colours or a request for the dominant
 * colour, an optional signature, the save quality, an optional resize, and the directories.
 * Encadre reads a file's bytes and checks its size, then builds the framed image at its final size
 * with the photo decoded inside. It paints the frames from the innermost outward, writes the
 * signature, scales, and encodes into a destination that is checked against the sorted set of
 * source identities. That set comes from SetImagesSources, so that call must come before Encadre.
 * Encadre returns an empty string on success and a message otherwise.
 */
#include "Encadreur.h"

#include "moteur/Bibliotheque.h"
#include "moteur/Constantes.h"
#include "moteur/Decodage.h"
#include "moteur/Dominante.h"
#include "moteur/EnteteJpeg.h"
#include "moteur/Fichiers.h"
#include "moteur/Signature.h"
#include "moteur/Tas.h"
#include "moteur/Texte.h"

#include <sys/stat.h>

#include <algorithm>
#include <utility>

using namespace moteur;

namespace
{

// The image library's own text, without the program's name it begins with,
// naming the photo where it quotes an empty name (it reads bytes, not a file).
wxString TexteDe(const std::string& raison, const wxString& nom)
{
    // The library's text begins with its client name and ": ". When that prefix is there it is cut
    // off, and the first "`'" (an empty quoted name) becomes the photo's name: "prog: bad data `'"
    // for photo a.jpg becomes "bad data `a.jpg'". Text without the prefix is returned whole, with
    // no replacement.
    const std::string client = std::string(MagickCore::GetClientName()) + ": ";
    if (raison.compare(0, client.size(), client) != 0)
        return DepuisOctets(raison);
    wxString texte = DepuisOctets(raison.substr(client.size()));
    texte.Replace("`'", "`" + nom + "'", false);
    return texte;
}

wxString Message(const char* etape, const wxString& nom, const std::string& raison)
{
    // Each step text ends with a space, so a message reads step, name, two spaces, then the
    // library's text: "erreur lors de l'ouverture de l'image a.jpg:  ...".
    return wxString::FromUTF8(etape) + nom + ":  " + TexteDe(raison, nom);
}

// One frame: the ring `largeur` pixels wide, `depuis` pixels inside the edge.
void PeintCadre(Magick::Image& canevas, size_t depuis, size_t largeur, const Magick::Color& couleur)
{
    if (largeur == 0)
        return;
    // Converted once; every pixel of the four rectangles gets this same value.
    const Magick::PixelPacket p = couleur;
    const size_t l = canevas.columns(), h = canevas.rows();
    // Writes one filled rectangle: getPixels gives the region's pixels, they are filled, and
    // syncPixels stores them back. An empty rectangle is skipped; a null region throws, and the
    // caller reports it as that frame's error.
    auto rectangle = [&](size_t x, size_t y, size_t rl, size_t rh)
    {
        if (rl == 0 || rh == 0)
            return;
        Magick::PixelPacket* q =
            canevas.getPixels(static_cast<ssize_t>(x), static_cast<ssize_t>(y), rl, rh);
        if (!q)
            throw Magick::ErrorCache("écriture des pixels impossible");
        std::fill(q, q + rl * rh, p);
        canevas.syncPixels();
    };
    // Top and bottom bands span the whole width inside `depuis`; the side bands fit between them.
    // For a 100x80 canvas, depuis 5 and largeur 3: top (5,5) 90x3, bottom (5,72) 90x3, left (5,8)
    // 3x64, right (92,8) 3x64.
    rectangle(depuis, depuis, l - 2 * depuis, largeur);
    rectangle(depuis, h - depuis - largeur, l - 2 * depuis, largeur);
    rectangle(depuis, depuis + largeur, largeur, h - 2 * depuis - 2 * largeur);
    rectangle(l - depuis - largeur, depuis + largeur, largeur, h - 2 * depuis - 2 * largeur);
}

// What a border in this colour does to the image's colour space: a colour
// frame makes a greyscale image colour.
void CouleursDuCadre(Magick::Image& canevas, const Magick::Color& couleur)
{
    // A colour counts as grey when its red, green and blue quanta are equal. Only a non-grey frame
    // on an image in a grey colour space switches the image to sRGB, so that the frame's colour is
    // kept.
    canevas.borderColor(couleur);
    const bool gris = couleur.redQuantum() == couleur.greenQuantum() &&
                      couleur.greenQuantum() == couleur.blueQuantum();
    if (!gris && EspaceGris(canevas.constImage()->colorspace))
        MagickCore::SetImageColorspace(canevas.image(), MagickCore::sRGBColorspace);
    GardeLesCouleurs(canevas, couleur);
}

// The signature's distance from the image's right edge and from its top or
// bottom edge.
size_t RetraitSignature(int taille_cadres)
{
    // Truncated toward zero; with no frames it is 0.
    return static_cast<size_t>(facteur_retrait_signature * taille_cadres);
}
} // namespace

// Defaults: black signature at 2 % of the long side, bottom right, quality 100, prefix "cadre-",
// no resize. The image library is prepared here, before any photo is handled.
Encadreur::Encadreur()
    : couleur_fonte_signature(0, 0, 0), pourcentage_fonte_signature(0.02),
      position_signature(MagickCore::SouthEastGravity), signature(""), qualite(100),
      prefixe_nom_image_encadree("cadre-"), repertoire_source(""), repertoire_destination(""),
      redimensionnement(0)
{
    PrepareBibliotheque();
}

Encadreur::~Encadreur()
{
    // Gives the heap's free memory back once this object is done with its photos.
    RendsLeTas();
}

bool Encadreur::SetPourcentagesCadres(std::vector<double> pourcentages)
{
    // The old list is cleared first. On a refused value, false is returned and the list keeps only
    // the fractions accepted before it.
    pourcentages_cadres.clear();
    for (double pourcentage : pourcentages)
    {
        double fraction;
        if (!ConversionEnPourcentage(pourcentage, fraction))
            return false;
        pourcentages_cadres.push_back(fraction);
    }
    return true;
}

bool Encadreur::SetCouleursCadres(std::vector<wxColour> couleurs)
{
    // Each 8-bit channel is scaled to the library's 16-bit range. Encadre indexes this list, the
    // auto-colour list and the percentages with the same index, up to the number of percentages.
    couleurs_cadres.clear();
    for (const wxColour& c : couleurs)
        couleurs_cadres.push_back(Magick::Color(c.Red() * facteur_8_vers_16_bits,
                                                c.Green() * facteur_8_vers_16_bits,
                                                c.Blue() * facteur_8_vers_16_bits));
    return true;
}

void Encadreur::SetCouleursAutoCadres(std::vector<bool> couleursauto)
{
    couleur_auto_cadres = couleursauto;
}

bool Encadreur::SetPourcentageFonteSignature(double pourcentage)
{
    return ConversionEnPourcentage(pourcentage, pourcentage_fonte_signature);
}

bool Encadreur::SetPositionSignature(wxString position)
{
    // Only these two labels are accepted; any other leaves the position unchanged and returns
    // false.
    if (position == wxString::FromUTF8("Haut-Droite"))
        position_signature = MagickCore::NorthEastGravity;
    else if (position == wxString::FromUTF8("Bas-Droite"))
        position_signature = MagickCore::SouthEastGravity;
    else
        return false;
    return true;
}

bool Encadreur::SetCouleurSignature(wxColour couleur)
{
    couleur_fonte_signature = Magick::Color(couleur.Red() * facteur_8_vers_16_bits,
                                            couleur.Green() * facteur_8_vers_16_bits,
                                            couleur.Blue() * facteur_8_vers_16_bits);
    return true;
}

void Encadreur::SetSignature(wxString chaine)
{
    signature = VersOctets(chaine);
}

void Encadreur::SetRepertoireSource(wxString chaine)
{
    repertoire_source = NomVersOctets(chaine);
}

void Encadreur::SetRepertoireDestination(wxString chaine)
{
    repertoire_destination = NomVersOctets(chaine);
}

void Encadreur::SetPrefixeFichier(wxString chaine)
{
    prefixe_nom_image_encadree = NomVersOctets(chaine);
}

bool Encadreur::SetQualiteEnregistrement(int pourcentage)
{
    if (pourcentage >= 1 && pourcentage <= 100)
    {
        qualite = pourcentage;
        return true;
    }
    // Outside 1 to 100 the quality falls back to 100, and the caller is told so.
    qualite = 100;
    return false;
}

void Encadreur::SetRedimensionnement(int dimension)
{
    // 0 means no resize; any other value is the side of the square the framed image is scaled to
    // fit.
    redimensionnement = dimension;
}

void Encadreur::SetImagesSources(std::vector<wxString> chemins)
{
    images_sources.clear();
    for (const wxString& chemin : chemins)
    {
        // Each listed name adds the identity of the name itself (lstat) and, when it resolves, of
        // what it leads to (stat). A name that cannot be read adds nothing.
        const std::string octets = NomVersOctets(chemin);
        struct stat s;
        // The listed name and, for a link, the photo it leads to.
        if (lstat(octets.c_str(), &s) == 0)
            images_sources.push_back(IdentiteDe(s));
        if (stat(octets.c_str(), &s) == 0)
            images_sources.push_back(IdentiteDe(s));
    }
    // Sorted and without duplicates, so that RefusDestination can use binary_search.
    std::sort(images_sources.begin(), images_sources.end());
    images_sources.erase(std::unique(images_sources.begin(), images_sources.end()),
                         images_sources.end());
}

bool Encadreur::ConversionEnPourcentage(double pourcentage, double& valeur_pourcentage)
{
    // A NaN fails both comparisons.
    if (!(pourcentage >= 0 && pourcentage <= 100))
        return false;
    // 0 to 100 becomes 0 to 1, for example 2.5 becomes 0.025. On refusal the output is left
    // unchanged.
    valeur_pourcentage = pourcentage / 100;
    return true;
}

Magick::Color Encadreur::ChercheDominante(const Magick::Image& image, size_t x, size_t y,
                                          size_t largeur, size_t hauteur)
{
    // Computed once per Encadre call, since Encadre clears the flag. Every auto-colour frame of a
    // photo therefore gets the colour found by the first one, measured on the photo's region only.
    if (dominante_deja_calcule)
        return couleur_dominante_image;
    dominante_deja_calcule = true;
    couleur_dominante_image = moteur::CouleurDominante(image, x, y, largeur, hauteur);
    return couleur_dominante_image;
}

const char* Encadreur::RefusDestination(const std::string& chemin,
                                        std::pair<unsigned long long, unsigned long long> source)
{
    // Returns the reason for refusing the destination, or null when it may be written.
    struct stat lien, cible;
    if (lstat(chemin.c_str(), &lien) != 0)
        return nullptr; // a new file
    // A broken link has no target; it is then judged on the link alone.
    const bool a_cible = stat(chemin.c_str(), &cible) == 0;
    // Refused when either the name or its target is the photo being framed.
    if (IdentiteDe(lien) == source || (a_cible && IdentiteDe(cible) == source))
        return "la destination est l'image source elle-même";
    auto est_source = [this](const struct stat& s)
    { return std::binary_search(images_sources.begin(), images_sources.end(), IdentiteDe(s)); };
    // Then refused when either one is any photo listed as a source.
    if (est_source(lien) || (a_cible && est_source(cible)))
        return "la destination est une image source";
    // A link is replaced by the new file; its target is left alone.
    if (S_ISLNK(lien.st_mode) || S_ISREG(lien.st_mode))
        return nullptr;
    // Directories, and other kinds such as devices or pipes, are refused.
    if (S_ISDIR(lien.st_mode))
        return "la destination est un répertoire";
    return "la destination n'est pas un fichier ordinaire";
}

Magick::Geometry Encadreur::GeometrieSignature(Magick::Image image, int taille_cadres)
{
    // The anchor point comes from the image's current size, the inset drawn from the frames' total
    // width, and the chosen gravity.
    return moteur::AncrageSignature(image.columns(), image.rows(),
                                    static_cast<long>(RetraitSignature(taille_cadres)),
                                    position_signature);
}

wxString Encadreur::Encadre(wxString image_a_encadrer)
{
    // The library was started and bounded before any thread (or by the constructor).
    dominante_deja_calcule = false;
    wxString erreur = "";

    // When the library's limits could not be set, every photo is refused with that reason.
    if (!EchecBibliotheque().empty())
        return Message("erreur lors de l'ouverture de l'image ", image_a_encadrer,
                       "impossible de fixer les limites de la bibliothèque d'images: " +
                           EchecBibliotheque());
    const std::string nom_image = NomVersOctets(image_a_encadrer);
    // Built from bytes, so names that are not valid text still reach the same file.
    const std::string chemin_source = repertoire_source + "/" + nom_image;

    // Reading: the bytes are read here so that the library never interprets
    // the name, and they are decoded as JPEG only.
    struct stat identite_source;
    Magick::Blob blob;
    Magick::Image entete;
    // A negative resize counts as none for the size check.
    const size_t cote_voulu = static_cast<size_t>(std::max(redimensionnement, 0));
    try
    {
        std::string raison;
        // LitJpeg fills the bytes, the source's stat identity (used later to refuse overwriting
        // it) and, on failure, the reason.
        if (!LitJpeg(chemin_source, blob, identite_source, raison))
            return Message("erreur lors de l'ouverture de l'image ", image_a_encadrer, raison);
        entete.magick("JPEG");
        // The size checked is the one the decoder reads, past whatever bytes
        // it skips before the frame header.
        try
        {
            // Only the header is decoded into entete; its columns and rows feed the size checks
            // and the canvas.
            LitPhoto(entete, blob, true);
        }
        catch (const std::exception&)
        {
            // A header the decoder refuses: a size too large is said first.
            if (!TailleAcceptee(blob, raison, pourcentages_cadres, cote_voulu))
                return Message("erreur lors de l'ouverture de l'image ", image_a_encadrer, raison);
            // Size acceptable: the decoder's own error goes to the outer catch.
            throw;
        }
        // Checked again with the decoded header's size, the frames and the resize side included.
        if (!TailleAcceptee(entete.columns(), entete.rows(), raison, pourcentages_cadres,
                            cote_voulu))
            return Message("erreur lors de l'ouverture de l'image ", image_a_encadrer, raison);
    }
    catch (const std::exception& e)
    {
        return Message("erreur lors de l'ouverture de l'image ", image_a_encadrer, e.what());
    }

    // The frames' widths, from the long side of the unframed photo; 0 % frames
    // are skipped.
    const size_t cote = std::max(entete.columns(), entete.rows());
    const double taille = static_cast<double>(cote);
    const size_t nombre_cadres = pourcentages_cadres.size();
    // Frame widths come from the long side, so a 4000x3000 photo whose frames get 40 and 80 pixels
    // has a margin of 120 on each side and a 4240x3240 canvas.
    const std::vector<size_t> tailles_cadres = LargeursCadres(cote, pourcentages_cadres);
    int taille_totale_cadres = 0;
    for (size_t t : tailles_cadres)
        taille_totale_cadres += static_cast<int>(t);
    const size_t marge = static_cast<size_t>(taille_totale_cadres);

    // The framed image is made once at its final size, the photo decoded
    // inside it; a photo to turn upright or to bring to sRGB is read whole
    // first.
    Magick::Image image_de_travail;
    // LectureComplete decides, from the header, whether the photo must be read whole first (to
    // turn it upright or bring it to sRGB).
    const bool complete = LectureComplete(entete);
    {
        // The framed image, the photo read whole or the reader's own buffer
        // (which it sizes for the whole photo), and the JPEG coder's
        // coefficients (up to 6 bytes a pixel), reading or writing.
        const size_t pixels = (entete.columns() + 2 * marge) * (entete.rows() + 2 * marge);
        // For 4000x3000 with margin 120: pixels is 13,737,600 and photo 12,000,000. Without a
        // resize the coefficients count the larger framed image, since it is encoded at full size;
        // with a resize only the photo's are counted.
        const size_t photo = entete.columns() * entete.rows();
        PrepareTas((pixels + photo) * sizeof(Magick::PixelPacket) +
                   6 * std::max(photo, redimensionnement ? size_t(0) : pixels));
    }
    auto erreur_cadre = [&](size_t i, const char* raison)
    {
        // Frame i is numbered with its index as given.
        return wxString::FromUTF8("erreur lors de l'ajout du cadre n° ") +
               wxString::Format("%u", static_cast<unsigned>(i)) + " sur " + image_a_encadrer +
               ":  " + TexteDe(raison, image_a_encadrer);
    };
    // The frame that the image's size fails at: the first whose border makes
    // it too large, else the last.
    auto cadre_en_echec = [&](size_t largeur, size_t hauteur)
    {
        // Adds each nonzero frame's two borders in turn and returns the first frame whose total
        // passes the library's side limit or the resource width or height. For a 6000-wide photo,
        // borders of 100 and 200 and a limit of 6400, the second frame fails (6000+600). With none
        // failing, the last nonzero frame is returned, or 0 if all are zero.
        const Limites& l = LimitesBibliotheque();
        size_t dernier = 0, ajout = 0;
        for (size_t i = 0; i < nombre_cadres; ++i)
            if (pourcentages_cadres[i] != 0)
            {
                ajout += 2 * tailles_cadres[i];
                dernier = i;
                const size_t lc = largeur + ajout, hc = hauteur + ajout;
                if (lc > l.cote || hc > l.cote || lc > Magick::ResourceLimits::width() ||
                    hc > Magick::ResourceLimits::height())
                    return i;
            }
        return dernier;
    };
    if (complete)
    {
        Magick::Image master;
        try
        {
            // The header image is dropped before the whole photo is decoded.
            entete = Magick::Image();
            master.magick("JPEG");
            LitPhoto(master, blob, false);
            // Turned upright and brought to sRGB before being placed on the canvas, so the canvas
            // takes the upright size.
            MetDebout(master);
            VersSrgb(master);
        }
        catch (const std::exception& e)
        {
            return Message("erreur lors de l'ouverture de l'image ", image_a_encadrer, e.what());
        }
        // With no margin the photo itself is the working image; no canvas is made.
        if (marge == 0)
            image_de_travail = master;
        else
            try
            {
                image_de_travail = Canevas(master, marge);
                CopieDans(image_de_travail, master, marge);
            }
            catch (const std::exception& e)
            {
                return erreur_cadre(cadre_en_echec(master.columns(), master.rows()), e.what());
            }
    }
    else
    {
        Magick::Image canevas;
        try
        {
            // The canvas is sized from the header plus the margin on every side; the photo is not
            // yet decoded.
            canevas = Canevas(entete, marge);
        }
        catch (const std::exception& e)
        {
            // Reading comes first: a photo that cannot be read says so.
            try
            {
                // The canvas failed: a full read is tried only to tell an unreadable photo from
                // one too large to frame, and its result is thrown away.
                Magick::Image lue;
                lue.magick("JPEG");
                LitPhoto(lue, blob, false);
            }
            catch (const std::exception& e_lecture)
            {
                return Message("erreur lors de l'ouverture de l'image ", image_a_encadrer,
                               e_lecture.what());
            }
            return erreur_cadre(cadre_en_echec(entete.columns(), entete.rows()), e.what());
        }
        try
        {
            // The photo is decoded straight into the canvas, offset by the margin.
            DecodeDans(canevas, entete, blob, marge);
        }
        catch (const std::exception& e)
        {
            return Message("erreur lors de l'ouverture de l'image ", image_a_encadrer, e.what());
        }
        image_de_travail = canevas;
    }
    // The file's bytes are no longer needed; they are freed before the frames are painted.
    blob = Magick::Blob();
    // The photo's own size, within the canvas's margins.
    const size_t largeur_photo = image_de_travail.columns() - 2 * marge;
    const size_t hauteur_photo = image_de_travail.rows() - 2 * marge;

    // The frames, innermost first, in place around the photo.
    size_t depuis = marge;
    for (size_t i = 0; i < nombre_cadres; ++i)
    {
        // A 0 % frame is skipped before depuis moves.
        if (pourcentages_cadres[i] == 0)
            continue;
        try
        {
            if (couleur_auto_cadres[i])
                couleurs_cadres[i] =
                    ChercheDominante(image_de_travail, marge, marge, largeur_photo, hauteur_photo);
            depuis -= tailles_cadres[i];
            CouleursDuCadre(image_de_travail, couleurs_cadres[i]);
            PeintCadre(image_de_travail, depuis, tailles_cadres[i], couleurs_cadres[i]);
        }
        catch (const std::exception& e)
        {
            return erreur_cadre(i, e.what());
        }
    }

    if (!signature.empty())
    {
        try
        {
            // Fill colour must be set before annotate, which draws with it.
            image_de_travail.fillColor(couleur_fonte_signature);
            // The text ends at the inset and must begin and stay on the photo,
            // inside the frames.
            const moteur::PlaceSignature place{
                taille_totale_cadres, static_cast<long>(RetraitSignature(taille_totale_cadres)),
                position_signature};
            // TailleQuiTient gives the point size drawn, starting from the asked size (0.02 of a
            // 4000-pixel long side gives 80) and the place the text must stay within.
            const int points =
                TailleQuiTient(image_de_travail, signature,
                               static_cast<int>(taille * pourcentage_fonte_signature), place);
            image_de_travail.fontPointsize(points);
            const Magick::Geometry geometrie =
                GeometrieSignature(image_de_travail, taille_totale_cadres);
            image_de_travail.annotate(signature, geometrie, position_signature);
            GardeLesCouleurs(image_de_travail, couleur_fonte_signature);
        }
        catch (const std::exception& e)
        {
            return Message("erreur lors de l'ajout de la signature ", image_a_encadrer, e.what());
        }
    }

    if (redimensionnement != 0)
    {
        try
        {
            // Without "!" the geometry keeps the proportions: a 4240x3240 image with 1000 becomes
            // 1000x764, frames and signature scaled with the photo.
            image_de_travail.scale(Magick::Geometry(redimensionnement, redimensionnement, 0, 0));
        }
        catch (const std::exception& e)
        {
            return Message("erreur lors du redimensionnement de l'image ", image_a_encadrer,
                           e.what());
        }
    }

    const std::string chemin_destination =
        repertoire_destination + "/" + prefixe_nom_image_encadree + nom_image;
    try
    {
        // Checked before encoding, so a refused destination costs no encoding.
        const char* refus = RefusDestination(chemin_destination, IdentiteDe(identite_source));
        if (refus)
            return Message("erreur lors de la sauvegarde de l'image encadrée ", image_a_encadrer,
                           refus);

        image_de_travail.quality(qualite);
        image_de_travail.magick("JPEG");
        ProfilDesComposantes(image_de_travail);
        Magick::Blob blob;
        // Encoded in memory, then written by EcritOctets, so the library never opens the
        // destination by name.
        image_de_travail.write(&blob);
        std::string raison;
        if (!EcritOctets(chemin_destination, blob, raison))
            return Message("erreur lors de la sauvegarde de l'image encadrée ", image_a_encadrer,
                           raison);
    }
    catch (const std::exception& e)
    {
        return Message("erreur lors de la sauvegarde de l'image encadrée ", image_a_encadrer,
                       e.what());
    }

    // Still empty here: the photo was framed and saved.
    return erreur;
}
