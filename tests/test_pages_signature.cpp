/*
 * Exercises the signature settings page inside a shown test frame. Each test builds a Page
 * fixture, which creates the panel, lays it out and picks its size input, colour swatch button,
 * corner radio box and text entry out of the window tree. The test then drives those controls with
 * synthetic events or simulated input and reads the result back through the panel's getters. The
 * checks cover defaults, labels, child order and placement, the size clamped to 0.1 to 20 in 0.1
 * steps, the corner label, the text returned unchanged and the colour dialog.
 */
#include <gtest/gtest.h>

#include <wx/radiobox.h>
#include <wx/statbox.h>
#include <wx/uiaction.h>

#include "GuiTest.h"
#include "OutilsGui.h"
#include "PanelSaisieParametresSignature.h"

namespace
{
// A signature page filling a shown frame, with its controls found in the tree.
struct Page
{
    // Declared first so the frame exists before the constructor body creates the panel in it.
    FenetreTest fenetre;
    PanelSaisieParametresSignature* page;
    PanelSaisieSlider* taille;
    wxSlider* slider;
    wxSpinButton* spin;
    wxTextCtrl* lecture;
    wxButton* bouton;
    wxRadioBox* position;
    wxTextCtrl* texte;

    // Black by default, which the new page test expects; the dialog test passes red because its
    // helper needs a start colour other than the toolkit's default.
    explicit Page(const wxColour& couleur = *wxBLACK)
    {
        page = new PanelSaisieParametresSignature(fenetre.frame, -1, couleur);
        EmpileDansFenetre(fenetre.frame, {page});
        // Each lookup takes the first child of its type, and at(0) throws when there is none, so a
        // missing control fails the test while the fixture is being built.
        taille = Enfants<PanelSaisieSlider>(page).at(0);
        slider = Enfants<wxSlider>(taille).at(0);
        spin = Enfants<wxSpinButton>(taille).at(0);
        lecture = Enfants<wxTextCtrl>(taille).at(0);
        bouton = Enfants<wxButton>(page).at(0);
        position = Enfants<wxRadioBox>(page).at(0);
        // Searched among the page's own children only, so the size read-out, which sits inside the
        // slider panel, is not taken for the signature entry.
        texte = Enfants<wxTextCtrl>(page).at(0);
    }

    void Choisit(int choix) { SelectionneRadio(position, choix); }
};
} // namespace

TEST(PanelSaisieParametresSignature, NouvellePage)
{
    Page p;
    // The default size of 2 percent shows as "2", not "2.0".
    EXPECT_DOUBLE_EQ(p.page->GetPourcentage(), 2.0);
    EXPECT_EQ(p.lecture->GetValue(), "2");
    EXPECT_EQ(p.page->GetCouleur(), wxColour(0, 0, 0));
    EXPECT_EQ(p.page->GetPosition(), "Bas-Droite");
    EXPECT_EQ(p.page->GetSignature(), "");

    EXPECT_EQ(Enfants<wxStaticText>(p.taille).at(0)->GetLabel(), "Pourcentage: ");
    // The swatch label holds only dashes and spaces; its foreground carries the colour, black
    // here.
    EXPECT_EQ(p.bouton->GetLabel(), "-             -");
    EXPECT_TRUE(p.bouton->HasFlag(wxBU_EXACTFIT));
    EXPECT_EQ(p.bouton->GetForegroundColour(), wxColour(0, 0, 0));
    EXPECT_EQ(Enfants<wxStaticBox>(p.page).at(0)->GetLabel(), "Couleur");
    EXPECT_EQ(p.position->GetLabel(), "Position");
    ASSERT_EQ(p.position->GetCount(), 2u);
    EXPECT_EQ(p.position->GetString(0), "Bas-Droite");
    EXPECT_EQ(p.position->GetString(1), "Haut-Droite");
    // Two columns put both corners on a single row.
    EXPECT_EQ(p.position->GetColumnCount(), 2u);
    EXPECT_EQ(Enfants<wxStaticText>(p.page).at(0)->GetLabel(), "Texte de la signature: ");
    EXPECT_FALSE(p.texte->HasFlag(wxTE_READONLY));
    EXPECT_FALSE(p.texte->IsMultiLine());

    // Tab order follows creation: size, swatch, "Couleur" box, corner, label, text.
    std::vector<wxWindow*> ordre(p.page->GetChildren().begin(), p.page->GetChildren().end());
    // Exactly six direct children, so the page creates no window beyond these.
    ASSERT_EQ(ordre.size(), 6u);
    EXPECT_EQ(ordre[0], p.taille);
    EXPECT_EQ(ordre[1], p.bouton);
    EXPECT_NE(dynamic_cast<wxStaticBox*>(ordre[2]), nullptr);
    EXPECT_EQ(ordre[3], p.position);
    EXPECT_NE(dynamic_cast<wxStaticText*>(ordre[4]), nullptr);
    EXPECT_EQ(ordre[5], p.texte);

    // The swatch stands right of the size input, the corner choice below, the text last.
    EXPECT_LT(p.taille->GetScreenRect().GetRight(), p.bouton->GetScreenRect().GetLeft());
    EXPECT_LT(p.bouton->GetScreenRect().GetBottom(), p.position->GetScreenRect().GetTop());
    EXPECT_LT(p.position->GetScreenRect().GetBottom(), p.texte->GetScreenRect().GetTop());
}

TEST(PanelSaisieParametresSignature, TailleAuxBoutsEtParPasDeUnDixieme)
{
    Page p;
    // Each spin step moves the size by 0.1: from 2.0 one step up gives 2.1, then two steps down
    // give 1.9.
    PasSpin(p.spin, true);
    EXPECT_DOUBLE_EQ(p.page->GetPourcentage(), 2.1);
    PasSpin(p.spin, false);
    PasSpin(p.spin, false);
    EXPECT_DOUBLE_EQ(p.page->GetPourcentage(), 1.9);

    // Slider position 2 stands for 0.2, so one step down reaches the minimum 0.1, and the next
    // step leaves it there.
    Glisse(p.slider, 2);
    PasSpin(p.spin, false);
    EXPECT_DOUBLE_EQ(p.page->GetPourcentage(), 0.1);
    PasSpin(p.spin, false);
    EXPECT_DOUBLE_EQ(p.page->GetPourcentage(), 0.1);
    EXPECT_EQ(p.lecture->GetValue(), "0.1");

    // Position 199 stands for 19.9, so one step up reaches the top value 20, and the read-out
    // shows it without a decimal.
    Glisse(p.slider, 199);
    PasSpin(p.spin, true);
    EXPECT_DOUBLE_EQ(p.page->GetPourcentage(), 20.0);
    PasSpin(p.spin, true);
    EXPECT_DOUBLE_EQ(p.page->GetPourcentage(), 20.0);
    EXPECT_EQ(p.lecture->GetValue(), "20");
}

TEST(PanelSaisieParametresSignature, PositionEstLeLibelleChoisi)
{
    Page p;
    p.Choisit(1);
    EXPECT_EQ(p.page->GetPosition(), "Haut-Droite");
    p.Choisit(0);
    EXPECT_EQ(p.page->GetPosition(), "Bas-Droite");
}

TEST(PanelSaisieParametresSignature, TexteRenduTelQuel)
{
    Page p;
    // Blank-only, padded, tab-led and accented texts must come back exactly, so the getter trims
    // nothing.
    const char* textes[] = {"   ", "  Jean Dupont  ", "\tà l'été ", "x"};
    for (const char* t : textes)
    {
        p.texte->SetValue(wxString::FromUTF8(t));
        EXPECT_EQ(p.page->GetSignature(), wxString::FromUTF8(t));
    }
    // An empty entry gives an empty signature.
    p.texte->SetValue("");
    EXPECT_EQ(p.page->GetSignature(), "");
}

// Typed through the toolkit: blanks before and after stay in the text.
TEST(PanelSaisieParametresSignature, TexteTapeAuClavier)
{
    Page p;
    // Key presses go to the focused window, so the test stops here if the entry cannot take the
    // focus.
    ASSERT_TRUE(DonneFocus(p.texte));
    wxUIActionSimulator sim;
    sim.Text("  Photo 1  ");
    // Simulated typing arrives through the event queue, so events are pumped until the text
    // matches or the timeout passes; on failure the message shows what did arrive.
    EXPECT_TRUE(ProcessEventsUntil([&] { return p.page->GetSignature() == "  Photo 1  "; }, 3000))
        << p.page->GetSignature().utf8_string();
}

TEST(PanelSaisieParametresSignature, GettersIndependants)
{
    Page p(wxColour(9, 8, 7));
    p.texte->SetValue(" a ");
    p.Choisit(1);
    PasSpin(p.spin, true);
    // Two rounds of reads show that no getter changes what another one, or a later call, returns.
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(p.page->GetSignature(), " a ");
        EXPECT_EQ(p.page->GetPosition(), "Haut-Droite");
        EXPECT_EQ(p.page->GetCouleur(), wxColour(9, 8, 7));
        EXPECT_DOUBLE_EQ(p.page->GetPourcentage(), 2.1);
    }
}

TEST(PanelSaisieParametresSignature, DialogueDeCouleur)
{
    Page p(wxColour(255, 0, 0));
    // The helper cancels once and then confirms two colours, checking the getter and both swatch
    // colours after each dialog.
    VerifieDialogueCouleur(p.bouton, [&] { return p.page->GetCouleur(); });
}
