// A recursive run over names that are not valid UTF-8 (Latin-1 names, as
// photos copied from old media have), beside a UTF-8 name: every photo is
// framed and written under the prefix followed by exactly the bytes of its
// source name, into directories named with the source directories' bytes.
// CTest runs this program under several locales and file-name encodings.
#include "ApplicationTest.h"

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <set>

#include "ImagesTest.h"

namespace fs = std::filesystem;
using namespace imagestest;

namespace
{
// Every entry below `rep` as raw bytes, relative, directories ending in "/".
std::set<std::string> ArbreOctets(const std::string& rep)
{
    std::set<std::string> noms;
    for (const auto& e : fs::recursive_directory_iterator(rep))
        noms.insert(e.path().native().substr(rep.size() + 1) + (e.is_directory() ? "/" : ""));
    return noms;
}

// A name as the toolkit's directory listing shows it.
wxString Liste(const std::string& octets)
{
    return wxString(octets.c_str(), *wxConvFileName);
}

struct NomsEnOctets : ::testing::Test
{
    JournalTest journal;
};

TEST_F(NomsEnOctets, ChaquePhotoEncadreeSousLesOctetsDeSonNom)
{
    const char* encodage = std::getenv("G_FILENAME_ENCODING");
    std::cout << "LC_CTYPE " << std::setlocale(LC_CTYPE, nullptr) << ", G_FILENAME_ENCODING "
              << (encodage ? encodage : "(aucun)") << std::endl;

    RepertoireTemporaire tmp;
    const std::string src = tmp / "src";
    const std::string base = tmp / "base";
    const std::string cafe = "caf\xe9.jpg";           // Latin-1
    const std::string ete = "\xe9t\xe9";              // Latin-1 directory
    const std::string noel = "No\xebl.JPG";           // Latin-1, inside it
    const std::string utf8 = "\xc3\xa9t\xc3\xa9.jpg"; // UTF-8
    fs::create_directories(src + "/" + ete);
    fs::create_directory(base);
    EcritJpegUni(src + "/" + cafe, 200, 100, 200, 120, 40);
    EcritJpegUni(src + "/" + utf8, 100, 200, 40, 120, 200);
    EcritJpegUni(src + "/" + ete + "/" + noel, 300, 100, 20, 200, 20);
    // A link back to the root under a Latin-1 name: the page must know it for
    // what it is, or the walk lists the tree again below it.
    fs::create_symlink("..", src + "/" + ete + "/\xe0-la-racine");

    Application app;
    app.Prepare(src, true, base);
    PanelChoixImages* sources = app.frame->Sources();
    ASSERT_EQ(sources->GetNombreRepertoires(), 2u);
    EXPECT_EQ(std::string(sources->GetNomSousRepertoire(1).fn_str()), "/" + ete);
    app.Lance();

    const std::set<std::string> attendu = {
        "Sortie 1/", "Sortie 1/cadre-" + cafe, "Sortie 1/cadre-" + utf8,
        ete + "/",   ete + "/Sortie 1/",       ete + "/Sortie 1/cadre-" + noel};
    EXPECT_EQ(ArbreOctets(base), attendu);
    // Framed: three frames on each side, of 1.5 % of the long side each.
    const std::pair<std::string, unsigned> largeurs[] = {
        {"Sortie 1/cadre-" + cafe, 200 + 6 * 3},
        {"Sortie 1/cadre-" + utf8, 100 + 6 * 3},
        {ete + "/Sortie 1/cadre-" + noel, 300 + 6 * 4},
    };
    for (const auto& [nom, largeur] : largeurs)
    {
        SCOPED_TRACE(nom);
        if (FichierExiste(base + "/" + nom))
        {
            EXPECT_EQ(LitImage(base + "/" + nom).columns(), largeur);
        }
    }
    EXPECT_EQ(app.Compte("LocalValue"), 3);
    EXPECT_EQ(app.Compte(wxT("LabelFichier Fichier en cours: ") + Liste(cafe)), 1);
    EXPECT_EQ(app.Compte(wxT("LabelFichier Fichier en cours: ") + Liste(noel)), 1);
    EXPECT_EQ(
        app.Compte(wxString::FromUTF8("LabelGlobal Traitement du répertoire SOURCE/") + Liste(ete)),
        1);
    EXPECT_EQ(app.vus.back(), "Termine");
    for (const auto& m : journal.Messages())
        ADD_FAILURE() << "message: " << m.second.utf8_string();
}
} // namespace
