// The application's locale set-up under a French locale: the toolkit's own
// texts in French, numbers as under C in the read-outs and in the written files.
#include "ApplicationTest.h"

#include <clocale>
#include <cstring>
#include <string>

#include "Encadreur.h"
#include "ImagesTest.h"
#include "PanelSaisieSlider.h"
#include "wxTavolinApp.h"

namespace
{
// Frames the photo with a signature and fractional widths into `destination`
// and returns the written file's bytes.
std::string Encadre(const std::string& source, const std::string& destination)
{
    Encadreur e;
    e.SetPourcentagesCadres({1.5, 0.7});
    e.SetCouleursCadres({wxColour(250, 250, 240), wxColour(20, 30, 40)});
    e.SetCouleursAutoCadres({false, true});
    e.SetSignature(wxString::FromUTF8("© Tavolin 2026"));
    e.SetPositionSignature("Bas-Droite");
    e.SetCouleurSignature(wxColour(200, 10, 10));
    e.SetPourcentageFonteSignature(2.5);
    e.SetRepertoireSource(wxString::FromUTF8(source));
    e.SetRepertoireDestination(wxString::FromUTF8(destination));
    e.SetPrefixeFichier("c-");
    e.SetQualiteEnregistrement(90);
    e.SetRedimensionnement(0);
    EXPECT_EQ(e.Encadre("photo.jpg"), "");
    return imagestest::LitFichier(destination + "/c-photo.jpg");
}

TEST(Langue, FrancaisPourLaBoiteAOutilsChiffresCommeEnC)
{
    const char* messages = std::setlocale(LC_MESSAGES, nullptr);
    ASSERT_TRUE(messages);
    // The test runs with LC_ALL=fr_FR.UTF-8; this checks that it exists.
    ASSERT_NE(std::setlocale(LC_ALL, ""), nullptr) << "locale fr_FR.UTF-8 absente";
    imagestest::RepertoireTemporaire source, sortie_c, sortie_fr;
    imagestest::EcritFichier(source.Chemin() + "/photo.jpg",
                             imagestest::LitFichier("/usr/share/backgrounds/mate/nature/Aqua.jpg"));

    // The file written under C, before the application's set-up.
    std::setlocale(LC_ALL, "C");
    const std::string sous_c = Encadre(source.Chemin(), sortie_c.Chemin());
    ASSERT_FALSE(sous_c.empty());

    wxTavolinApp::ActiveLangueUtilisateur();
    EXPECT_EQ(std::string(std::setlocale(LC_MESSAGES, nullptr)).rfind("fr_FR", 0), 0u);
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");

    FrameEssai* frame = new FrameEssai;
    frame->Show();
    ProcessEvents(30);
    wxWindow* annuler = frame->Resultat()->FindWindow(wxID_CANCEL);
    ASSERT_TRUE(annuler);
    EXPECT_EQ(wxStripMenuCodes(annuler->GetLabel()), "Annuler");
    EXPECT_EQ(wxGetTranslation("Yes"), "Oui");
    // The program's own texts stay as they are.
    EXPECT_TRUE(BoutonLibelle(frame->Resultat(), "Encadrer"));
    PanelSaisieSlider* slider =
        new PanelSaisieSlider(frame->Notebook()->GetPage(0), -1, "Pourcentage: ", 0, 15, 1.5, 1);
    EXPECT_EQ(Enfant<wxTextCtrl>(slider)->GetValue(), "1.5");
    EXPECT_EQ(wxString::Format("%.1f", 1.5), "1.5");

    EXPECT_TRUE(Encadre(source.Chemin(), sortie_fr.Chemin()) == sous_c);
    frame->Destroy();
    ProcessEvents(20);
}

// Under another language (run with LC_ALL=de_DE.UTF-8, whose toolkit catalog
// is installed too), the toolkit keeps its own English texts.
TEST(Langue, AutreLangueInchangee)
{
    const std::string avant = std::setlocale(LC_ALL, nullptr);
    wxTavolinApp::ActiveLangueUtilisateur();
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), avant);
    EXPECT_EQ(wxGetTranslation("Yes"), "Yes");

    FrameEssai* frame = new FrameEssai;
    frame->Show();
    ProcessEvents(30);
    wxWindow* annuler = frame->Resultat()->FindWindow(wxID_CANCEL);
    ASSERT_TRUE(annuler);
    EXPECT_EQ(wxStripMenuCodes(annuler->GetLabel()), "Cancel");
    frame->Destroy();
    ProcessEvents(20);
}
} // namespace
