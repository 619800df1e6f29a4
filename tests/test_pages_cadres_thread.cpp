/*
 * Checks that the frames and signature pages can be read from a worker thread. The test builds a
 * three-frame page and a signature page, then changes one frame's width and its automatic-colour
 * box and sets the signature text. A second thread then fetches every getter through
 * AppelGUI::Execute, while the GUI thread pumps events until that thread sets a flag. Results are
 * compared only after join, which orders the worker's writes before these reads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <wx/checkbox.h>

#include "AppelGUI.h"
#include "GuiTest.h"
#include "OutilsGui.h"
#include "PanelCadres.h"
#include "PanelSaisieParametresSignature.h"

// A second thread reads the frames and signature pages through AppelGUI, in
// the worker's order, while the GUI thread runs its event loop; it receives
// the values shown on the pages.
TEST(PagesDepuisUnAutreThread, LesGettersRendentLesValeursAffichees)
{
    FenetreTest f;
    PanelCadres* cadres = new PanelCadres(3, f.frame, -1);
    PanelSaisieParametresSignature* signature =
        new PanelSaisieParametresSignature(f.frame, -1, wxColour(0, 0, 0));
    EmpileDansFenetre(f.frame, {cadres, signature});

    // Second frame: width 1.6 and automatic colour.
    wxWindow* sw = Enfants<wxScrolledWindow>(cadres).at(0);
    PanelSaisieParametresCadre* deuxieme = Enfants<PanelSaisieParametresCadre>(sw).at(1);
    // One step up on the second frame's first spin button; the expected widths show it takes 1.5
    // to 1.6 and leaves the other two frames at 1.5.
    PasSpin(Descendants<wxSpinButton>(deuxieme).at(0), true);
    Enfants<wxCheckBox>(deuxieme).at(0)->SetValue(true);
    // The leading and trailing spaces must come back unchanged, as the last check requires.
    Enfants<wxTextCtrl>(signature).at(0)->SetValue(wxString::FromUTF8(" Signé "));

    std::vector<double> largeurs;
    std::vector<wxColour> couleurs;
    std::vector<bool> autos;
    double taille = 0;
    wxString position, texte;
    wxColour couleur;
    // This flag is the only variable both threads touch while they run; the others are written by
    // the worker and read after join.
    std::atomic<bool> fini{false};
    std::thread worker(
        [&]
        {
            largeurs = AppelGUI::Execute([&] { return cadres->GetPourcentages(); });
            couleurs = AppelGUI::Execute([&] { return cadres->GetCouleurs(); });
            autos = AppelGUI::Execute([&] { return cadres->GetCouleursAuto(); });
            taille = AppelGUI::Execute([&] { return signature->GetPourcentage(); });
            position = AppelGUI::Execute([&] { return signature->GetPosition(); });
            couleur = AppelGUI::Execute([&] { return signature->GetCouleur(); });
            texte = AppelGUI::Execute([&] { return signature->GetSignature(); });
            fini = true;
        });
    EXPECT_TRUE(ProcessEventsUntil([&] { return fini.load(); }));
    worker.join();

    EXPECT_EQ(largeurs, (std::vector<double>{1.5, 1.6, 1.5}));
    EXPECT_EQ(couleurs, (std::vector<wxColour>(3, wxColour(0, 0, 0))));
    EXPECT_EQ(autos, (std::vector<bool>{false, true, false}));
    EXPECT_DOUBLE_EQ(taille, 2.0);
    EXPECT_EQ(position, "Bas-Droite");
    EXPECT_EQ(couleur, wxColour(0, 0, 0));
    EXPECT_EQ(texte, wxString::FromUTF8(" Signé "));
}
