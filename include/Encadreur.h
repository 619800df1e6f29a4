#ifndef ENCADREUR_H
#define ENCADREUR_H

#include <Magick++.h>
#include <wx/colour.h>
#include <wx/string.h>

#include <string>
#include <utility>
#include <vector>

// Frames one image file at a time with the settings it holds: coloured
// borders, a signature in a corner, an optional scaling, the JPEG quality.
class Encadreur
{
public:
    Encadreur();
    // Gives the memory kept for large images back to the system.
    ~Encadreur();

    bool SetPourcentagesCadres(std::vector<double> pourcentages);
    bool SetCouleursCadres(std::vector<wxColour> couleurs);
    void SetCouleursAutoCadres(std::vector<bool> couleursauto);
    bool SetPourcentageFonteSignature(double pourcentage);
    bool SetPositionSignature(wxString position);
    bool SetCouleurSignature(wxColour couleur);
    void SetSignature(wxString chaine);
    void SetRepertoireSource(wxString chaine);
    void SetRepertoireDestination(wxString chaine);
    void SetPrefixeFichier(wxString chaine);
    bool SetQualiteEnregistrement(int pourcentage);
    void SetRedimensionnement(int dimension);
    // The photos of the run's source tree (full paths): none of them is ever
    // written over.
    void SetImagesSources(std::vector<wxString> chemins);

    // Frames repertoire_source + "/" + image_a_encadrer and writes it; returns
    // "" on success, otherwise a French message naming the failed step.
    wxString Encadre(wxString image_a_encadrer);

private:
    bool ConversionEnPourcentage(double pourcentage, double& valeur_pourcentage);
    // The dominant colour of the photo inside its frames, computed once per
    // photo framed.
    Magick::Color ChercheDominante(const Magick::Image& image, size_t x, size_t y, size_t largeur,
                                   size_t hauteur);
    Magick::Geometry GeometrieSignature(Magick::Image image, int taille_cadres);
    // Why nothing may be written at `chemin` (the framed copy of the photo
    // whose device and inode are `source`), or null.
    const char* RefusDestination(const std::string& chemin,
                                 std::pair<unsigned long long, unsigned long long> source);

    std::vector<double> pourcentages_cadres;
    std::vector<Magick::Color> couleurs_cadres;
    std::vector<bool> couleur_auto_cadres;
    bool dominante_deja_calcule;
    Magick::Color couleur_dominante_image;
    Magick::Color couleur_fonte_signature;
    double pourcentage_fonte_signature;
    MagickCore::GravityType position_signature;
    std::string signature;
    int qualite;
    std::string prefixe_nom_image_encadree;
    std::string repertoire_source;
    std::string repertoire_destination;
    int redimensionnement;
    // Device and inode of every source photo, sorted.
    std::vector<std::pair<unsigned long long, unsigned long long>> images_sources;
};

#endif
