/*
 * Tests PanelSaisieRepertoire, a labelled read-only path field whose "Choisir" button opens a
 * directory dialog. Champ puts the panel in a shown frame and finds its button. Choisit and Annule
 * wrap a click in wxTEST_DIALOG, so the expected dialog is answered with a path or a cancel.
 * DialogueVu records the folder the dialog opened on, its title and its style. The tests check
 * which folder each dialog opens on and that a cancel keeps the value. They also check that a
 * directory created inside the dialog is kept, and how the panel is laid out with and without its
 * button.
 */
#include <gtest/gtest.h>

#include <string>

#include <wx/button.h>
#include <wx/filefn.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "GuiTest.h"
#include "ImagesTest.h"
#include "OutilsGui.h"
#include "PanelSaisieRepertoire.h"

namespace
{
// A directory field in a shown frame.
struct Champ
{
    PanelSaisieRepertoire* panel;
    wxButton* bouton;

    // Builds the panel under parent, lays the frame out and pumps events so that size and position
    // checks see the final geometry. bouton is null if the panel has no button, which the tests
    // assert before using it.
    Champ(wxWindow* parent, const wxString& chemin, bool choixpossible)
        : panel(new PanelSaisieRepertoire(wxString::FromUTF8("Répertoire de base des sorties: "),
                                          chemin, choixpossible, parent, -1)),
          bouton(Enfant<wxButton>(panel))
    {
        parent->Layout();
        ProcessEvents(20);
    }

    void Clique()
    {
        CliqueBouton(bouton);
        ProcessEvents(10);
    }
    void Choisit(const wxString& chemin, DialogueVu* vu = nullptr)
    {
        // The click must open a directory dialog while wxTEST_DIALOG is active. ChoixRepertoire
        // answers it with chemin and wxID_OK, and records in vu where it opened, its title and its
        // style.
        wxTEST_DIALOG(Clique(), ChoixRepertoire(chemin, wxID_OK, vu));
    }
    void Annule(DialogueVu* vu = nullptr)
    {
        wxTEST_DIALOG(Clique(), ChoixRepertoire("", wxID_CANCEL, vu));
    }
};
} // namespace

TEST(ChampRepertoire, AvecSonBoutonLeDossierChoisiDevientLaValeur)
{
    FenetreTest f;
    Champ c(f.frame, "", true);
    ASSERT_TRUE(c.bouton);
    EXPECT_TRUE(c.bouton->IsShown());
    EXPECT_EQ(c.bouton->GetLabel(), "Choisir");
    EXPECT_EQ(c.panel->GetRepertoire(), "");

    // A cancelled dialog keeps the empty directory.
    DialogueVu premier;
    c.Annule(&premier);
    EXPECT_EQ(c.panel->GetRepertoire(), "");
    // With an empty value the dialog opens on the working directory.
    EXPECT_EQ(premier.ouvert, wxGetCwd());
    EXPECT_EQ(premier.titre, wxString::FromUTF8("Choisissez le répertoire"));
    // This dialog may create a new directory (no wxDD_DIR_MUST_EXIST).
    EXPECT_FALSE(premier.style & wxDD_DIR_MUST_EXIST);

    imagestest::RepertoireTemporaire t;
    const wxString A = wxString::FromUTF8(t / "A");
    // A space and a non-ASCII letter check that the path survives UTF-8 conversion unchanged.
    const wxString B = wxString::FromUTF8(t / "B é");
    ASSERT_TRUE(wxMkdir(A) && wxMkdir(B));

    DialogueVu deuxieme;
    c.Choisit(A, &deuxieme);
    EXPECT_EQ(deuxieme.ouvert, wxGetCwd());
    EXPECT_EQ(c.panel->GetRepertoire(), A);
    EXPECT_EQ(c.panel->GetRepertoire(), A);

    DialogueVu troisieme;
    c.Annule(&troisieme);
    // Once A is confirmed, the next dialog opens on it.
    EXPECT_EQ(troisieme.ouvert, A);
    EXPECT_EQ(c.panel->GetRepertoire(), A);

    DialogueVu quatrieme, cinquieme;
    c.Choisit(B, &quatrieme);
    // The start folder follows the last confirmed choice: a cancelled dialog leaves both the value
    // and the next start folder as they were.
    EXPECT_EQ(quatrieme.ouvert, A);
    c.Annule(&cinquieme);
    EXPECT_EQ(cinquieme.ouvert, B);
    EXPECT_EQ(c.panel->GetRepertoire(), B);
}

// The directory the user creates in the dialog and then confirms is the one returned.
TEST(ChampRepertoire, UnDossierCreeDansLeDialogueEstRetenu)
{
    FenetreTest f;
    Champ c(f.frame, "", true);
    imagestest::RepertoireTemporaire t;
    const wxString nouveau = wxString::FromUTF8(t / "nouveau");
    struct CreeEtChoisit : wxExpectModalBase<wxDirDialog, CreeEtChoisit>
    {
        wxString chemin;
        explicit CreeEtChoisit(const wxString& c) : chemin(c) {}
        // Creates the directory while the dialog is open, as a user pressing the new-folder button
        // would, then selects it and confirms.
        int OnInvoked(wxDirDialog* dlg) const override
        {
            wxMkdir(chemin);
            AccepteChemin(dlg, chemin);
            return wxID_OK;
        }
    };
    wxTEST_DIALOG(c.Clique(), CreeEtChoisit(nouveau));
    EXPECT_EQ(c.panel->GetRepertoire(), nouveau);
}

TEST(ChampRepertoire, SansBoutonSeulsLeLibelleEtLeChampRestent)
{
    FenetreTest f;
    // With choixpossible false the button still exists but is hidden, and the given path is the
    // value as passed.
    Champ c(f.frame, "/un/chemin fixe", false);
    ASSERT_TRUE(c.bouton);
    EXPECT_FALSE(c.bouton->IsShown());
    EXPECT_EQ(c.panel->GetRepertoire(), "/un/chemin fixe");
    wxTextCtrl* champ = Enfant<wxTextCtrl>(c.panel);
    ASSERT_TRUE(champ);
    EXPECT_FALSE(champ->IsEditable());
    // The field takes the room the hidden button leaves.
    EXPECT_GE(champ->GetRect().GetRight(), c.panel->GetClientSize().GetWidth() - 4);
}

TEST(ChampRepertoire, LeLibelleEstEntierEtLeChampPrendLaLargeur)
{
    FenetreTest f;
    Champ c(f.frame, "", true);
    wxStaticText* label = Enfant<wxStaticText>(c.panel);
    wxTextCtrl* champ = Enfant<wxTextCtrl>(c.panel);
    ASSERT_TRUE(label && champ);
    EXPECT_EQ(label->GetLabel(), wxString::FromUTF8("Répertoire de base des sorties: "));
    EXPECT_GE(label->GetSize().GetWidth(), label->GetBestSize().GetWidth());
    EXPECT_FALSE(champ->IsEditable());
    EXPECT_GT(champ->GetSize().GetWidth(), c.panel->GetClientSize().GetWidth() / 2);
    // Label, field, button from left to right, the button wholly inside the panel.
    EXPECT_LE(label->GetRect().GetRight(), champ->GetRect().GetLeft());
    EXPECT_LE(champ->GetRect().GetRight(), c.bouton->GetRect().GetLeft());
    EXPECT_LE(c.bouton->GetRect().GetRight(), c.panel->GetClientSize().GetWidth());
    EXPECT_GE(c.bouton->GetSize().GetWidth(), c.bouton->GetBestSize().GetWidth());
}
