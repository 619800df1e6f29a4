#include "moteur/Texte.h"

#include <wx/strconv.h>

namespace moteur
{
// Narrow strings handed to the image library are UTF-8, whatever the locale.
std::string VersOctets(const wxString& texte)
{
    const wxScopedCharBuffer octets = texte.utf8_str();
    return std::string(octets.data(), octets.length());
}

// File and directory names get the bytes the toolkit's directory listing and
// dialogs decoded them from; a name that conversion cannot take goes in UTF-8.
std::string NomVersOctets(const wxString& nom)
{
    const wxScopedCharBuffer octets = nom.mb_str(*wxConvFileName);
    if (octets.length() == 0 && !nom.empty())
        return VersOctets(nom);
    return std::string(octets.data(), octets.length());
}

// UTF-8 when valid, otherwise Latin-1, so that no text is lost.
wxString DepuisOctets(const std::string& octets)
{
    if (octets.empty())
        return wxString();
    wxString texte = wxString::FromUTF8(octets.data(), octets.size());
    if (texte.empty())
        texte = wxString(octets.data(), wxConvISO8859_1, octets.size());
    return texte;
}
} // namespace moteur
