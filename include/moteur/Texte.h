#ifndef MOTEUR_TEXTE_H
#define MOTEUR_TEXTE_H

#include <wx/string.h>

#include <string>

// Text and file names as the bytes the image library and the system take.
namespace moteur
{
// Narrow strings handed to the image library are UTF-8, whatever the locale.
std::string VersOctets(const wxString& texte);
// A file or directory name as the bytes it has on disk.
std::string NomVersOctets(const wxString& nom);
// UTF-8 when valid, otherwise Latin-1, so that no text is lost.
wxString DepuisOctets(const std::string& octets);
} // namespace moteur

#endif
