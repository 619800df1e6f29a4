#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

#include <wx/button.h>
#include <wx/dirdlg.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#define wxTEST_DIALOG_HOOK_CLASS CrochetDialogues
#include <wx/testing.h>

#include "GuiTest.h"
#include "ImagesTest.h"
#include "PanelSaisieRepertoire.h"

namespace
{
// Dialog expectations reported as test failures; an unexpected dialog is cancelled
// instead of being shown, so that a failing test never blocks.
class CrochetDialogues : public wxTestingModalHook
{
public:
    CrochetDialogues(const char* file, int line, const char* func)
        : wxTestingModalHook(file, line, func)
    {
    }

protected:
    int Enter(wxDialog* dlg) override
    {
        int rc = wxTestingModalHook::Enter(dlg);
        return rc == wxID_NONE ? wxID_CANCEL : rc;
    }
    void ReportFailure(const wxString& msg) override { ADD_FAILURE() << msg.utf8_string(); }
};

// What a directory dialog looked like when it was shown.
struct DialogueVu
{
    wxString ouvert; // the folder it opened on
    long style = 0;
    wxString titre;
};

// The folder a GTK directory chooser shows, once it has loaded it. wxDirDialog::GetPath()
// stays empty on GTK until the user accepts, so the chooser is asked directly.
wxString DossierCourant(wxDirDialog* dlg)
{
    using Fonction = char* (*)(void*);
    static Fonction courant = (Fonction)dlsym(RTLD_DEFAULT, "gtk_file_chooser_get_current_folder");
    static auto libere = (void (*)(void*))dlsym(RTLD_DEFAULT, "g_free");
    if (!courant || !libere)
        return "(GTK introuvable)";
    wxString dossier;
    ProcessEventsUntil(
        [&]
        {
            char* c = courant(dlg->GetHandle());
            if (c)
                dossier = wxString::FromUTF8(c);
            libere(c);
            return !dossier.empty();
        },
        3000);
    return dossier;
}

// Answers a directory dialog: records how it opened, chooses `chemin` and ends it with
// `reponse`.
class ChoixRepertoire : public wxExpectModalBase<wxDirDialog, ChoixRepertoire>
{
public:
    explicit ChoixRepertoire(const wxString& chemin, int reponse = wxID_OK,
                             DialogueVu* vu = nullptr)
        : chemin(chemin), reponse(reponse), vu(vu)
    {
    }

protected:
    int OnInvoked(wxDirDialog* dlg) const override
    {
        if (vu)
        {
            vu->ouvert = DossierCourant(dlg);
            vu->style = dlg->GetWindowStyleFlag();
            vu->titre = dlg->GetMessage();
        }
        if (reponse == wxID_OK)
        {
            dlg->SetPath(chemin);
            // What GTK's accept handler stores for GetPath().
            dlg->wxDirDialogBase::SetPath(chemin);
        }
        return reponse;
    }

private:
    wxString chemin;
    int reponse;
    DialogueVu* vu;
};

void SignaleAssertion(const wxString& file, int line, const wxString& func, const wxString& cond,
                      const wxString& msg)
{
    ADD_FAILURE_AT(file.utf8_str(), line) << "assertion " << cond.utf8_string() << " "
                                          << msg.utf8_string() << " in " << func.utf8_string();
}

struct Environnement : ::testing::Environment
{
    void SetUp() override { wxSetAssertHandler(SignaleAssertion); }
};
const auto* environnement = ::testing::AddGlobalTestEnvironment(new Environnement);

template <class T> T* Enfant(wxWindow* parent)
{
    for (wxWindow* w : parent->GetChildren())
        if (T* t = dynamic_cast<T*>(w))
            return t;
    return nullptr;
}

// A directory field in a shown frame.
struct Champ
{
    PanelSaisieRepertoire* panel;
    wxButton* bouton;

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
        wxCommandEvent ev(wxEVT_BUTTON, bouton->GetId());
        ev.SetEventObject(bouton);
        bouton->ProcessWindowEvent(ev);
        ProcessEvents(10);
    }
    void Choisit(const wxString& chemin, DialogueVu* vu = nullptr)
    {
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
    EXPECT_EQ(premier.ouvert, wxGetCwd());
    EXPECT_EQ(premier.titre, wxString::FromUTF8("Choisissez le répertoire"));
    // This dialog may create a new directory (no wxDD_DIR_MUST_EXIST).
    EXPECT_FALSE(premier.style & wxDD_DIR_MUST_EXIST);

    imagestest::RepertoireTemporaire t;
    const wxString A = wxString::FromUTF8(t / "A");
    const wxString B = wxString::FromUTF8(t / "B é");
    ASSERT_TRUE(wxMkdir(A) && wxMkdir(B));

    DialogueVu deuxieme;
    c.Choisit(A, &deuxieme);
    EXPECT_EQ(deuxieme.ouvert, wxGetCwd());
    EXPECT_EQ(c.panel->GetRepertoire(), A);
    EXPECT_EQ(c.panel->GetRepertoire(), A);

    DialogueVu troisieme;
    c.Annule(&troisieme);
    EXPECT_EQ(troisieme.ouvert, A);
    EXPECT_EQ(c.panel->GetRepertoire(), A);

    DialogueVu quatrieme, cinquieme;
    c.Choisit(B, &quatrieme);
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
        int OnInvoked(wxDirDialog* dlg) const override
        {
            wxMkdir(chemin);
            dlg->SetPath(chemin);
            dlg->wxDirDialogBase::SetPath(chemin);
            return wxID_OK;
        }
    };
    wxTEST_DIALOG(c.Clique(), CreeEtChoisit(nouveau));
    EXPECT_EQ(c.panel->GetRepertoire(), nouveau);
}

TEST(ChampRepertoire, SansBoutonSeulsLeLibelleEtLeChampRestent)
{
    FenetreTest f;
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
