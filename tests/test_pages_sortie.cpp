/*
 * Tests the output settings, first for one output box on its own, then for the whole output page
 * with its type choice, count arrows and scrolled list of boxes. The Boite helper finds a box's
 * two text entries, resize check box and slider inputs by type and order. The PageSortie fixture
 * builds the page in a test frame and finds its controls. It also provides steps that pick the
 * base folder through a scripted folder dialog, select a type, press the count arrows and read
 * every output back. Most page tests choose the base folder first, since without it the type stays
 * on its first choice.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobox.h>
#include <wx/scrolwin.h>
#include <wx/slider.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "GuiTest.h"
#include "ImagesTest.h"
#include "OutilsGui.h"
#include "PanelParametresSortie.h"
#include "PanelSaisieParametresImageSortie.h"
#include "PanelSaisieRepertoire.h"
#include "PanelSaisieSlider.h"

namespace
{
// The controls of one output box, found among its children.
struct Boite
{
    PanelSaisieParametresImageSortie* b;
    wxTextCtrl* sous_repertoire;
    wxTextCtrl* prefixe;
    wxCheckBox* redimensionnement;
    explicit Boite(PanelSaisieParametresImageSortie* boite) : b(boite)
    {
        // The first text entry is the subfolder and the second the prefix; a missing one stays
        // null, so the tests can assert on it instead of crashing.
        std::vector<wxTextCtrl*> t = Enfants<wxTextCtrl>(b);
        sous_repertoire = t.size() > 0 ? t[0] : nullptr;
        prefixe = t.size() > 1 ? t[1] : nullptr;
        redimensionnement = Enfant<wxCheckBox>(b);
    }
    // Looked up again on every call, because the size slider is created and removed as the box is
    // ticked and unticked.
    std::vector<PanelSaisieSlider*> Sliders() const { return Enfants<PanelSaisieSlider>(b); }
    // The quality input is the first slider panel.
    wxSlider* Qualite() const { return Enfant<wxSlider>(Sliders().at(0)); }
    wxSlider* Taille() const
    {
        std::vector<PanelSaisieSlider*> s = Sliders();
        // Null while the box is unticked, because only the quality slider exists then.
        return s.size() > 1 ? Enfant<wxSlider>(s[1]) : nullptr;
    }
    void Coche(bool coche)
    {
        CocheCase(redimensionnement, coche);
        // Events are pumped so the box has added or removed its size slider before the next check.
        ProcessEvents(10);
    }
};

// Puts a slider at `position`, sending no event: the getters read the slider itself.
void Deplace(wxSlider* s, int position)
{
    // Without a scroll event the read-out may lag behind, so after this only the getters are
    // checked.
    s->SetValue(position);
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Output box.

TEST(BoiteSortie, SansRedimensionnementPuisCocheDecocheRecoche)
{
    FenetreTest f;
    // Arguments in order: output name, resize unticked, prefix, a flag, subfolder, a flag; the
    // second test passes false for both flags and gets both entries read-only.
    auto* b = new PanelSaisieParametresImageSortie(wxString::FromUTF8("Sortie 7 é"), false,
                                                   "cadre-", true, "Sortie 7", true, f.frame, -1);
    f.frame->Layout();
    ProcessEvents(20);
    Boite o(b);
    ASSERT_TRUE(o.sous_repertoire && o.prefixe && o.redimensionnement);
    EXPECT_EQ(b->GetNomSortie(), wxString::FromUTF8("Sortie 7 é"));
    EXPECT_EQ(b->GetRepertoireDestination(), "Sortie 7");
    EXPECT_EQ(b->GetPrefixeFichier(), "cadre-");
    // The quality starts at 100.
    EXPECT_EQ(b->GetQualiteEnregistrement(), 100);
    EXPECT_FALSE(o.redimensionnement->GetValue());
    EXPECT_EQ(o.redimensionnement->GetLabel(), "Redimensionnement");
    EXPECT_EQ(o.Sliders().size(), 1u);
    // While unticked, the resize size reads 0.
    EXPECT_EQ(b->GetTailleRedimensionement(), 0);

    o.Coche(true);
    ASSERT_EQ(o.Sliders().size(), 2u);
    // Ticking adds the size slider at its default of 500.
    EXPECT_EQ(b->GetTailleRedimensionement(), 500);
    // The size slider comes at the bottom of the box, below the check box.
    EXPECT_GE(o.Sliders()[1]->GetRect().GetTop(), o.redimensionnement->GetRect().GetBottom());
    EXPECT_LE(o.Sliders()[1]->GetRect().GetBottom(), b->GetClientSize().GetHeight());

    // A size set before unticking is lost: ticking again brings back 500.
    Deplace(o.Taille(), 1200);
    EXPECT_EQ(b->GetTailleRedimensionement(), 1200);
    o.Coche(false);
    EXPECT_EQ(o.Sliders().size(), 1u);
    EXPECT_EQ(b->GetTailleRedimensionement(), 0);
    o.Coche(true);
    EXPECT_EQ(o.Sliders().size(), 2u);
    EXPECT_EQ(b->GetTailleRedimensionement(), 500);
}

TEST(BoiteSortie, AvecRedimensionnementEtChampsFiges)
{
    FenetreTest f;
    auto* b = new PanelSaisieParametresImageSortie("Vignette", true, "TN-", false, "thumbnail",
                                                   false, f.frame, -1);
    f.frame->Layout();
    ProcessEvents(20);
    Boite o(b);
    EXPECT_TRUE(o.redimensionnement->GetValue());
    EXPECT_EQ(o.Sliders().size(), 2u);
    EXPECT_EQ(b->GetTailleRedimensionement(), 500);
    EXPECT_EQ(b->GetRepertoireDestination(), "thumbnail");
    EXPECT_EQ(b->GetPrefixeFichier(), "TN-");
    // The frozen entries are read-only but still report their preset values.
    EXPECT_FALSE(o.sous_repertoire->IsEditable());
    EXPECT_FALSE(o.prefixe->IsEditable());
    // Quality, tick and size stay adjustable.
    EXPECT_TRUE(o.Qualite()->IsEnabled());
    EXPECT_TRUE(o.redimensionnement->IsEnabled());
    // Quality takes both ends, 1 and 100, and size takes its top value of 3000.
    Deplace(o.Qualite(), 1);
    EXPECT_EQ(b->GetQualiteEnregistrement(), 1);
    Deplace(o.Qualite(), 100);
    EXPECT_EQ(b->GetQualiteEnregistrement(), 100);
    Deplace(o.Taille(), 3000);
    EXPECT_EQ(b->GetTailleRedimensionement(), 3000);
    o.Coche(false);
    EXPECT_EQ(b->GetTailleRedimensionement(), 0);
}

TEST(BoiteSortie, TextesVidesEtSaisiesEtLibelles)
{
    FenetreTest f;
    auto* b = new PanelSaisieParametresImageSortie("Image réduite", false, "", true, "", true,
                                                   f.frame, -1);
    f.frame->Layout();
    ProcessEvents(20);
    Boite o(b);
    EXPECT_EQ(b->GetRepertoireDestination(), "");
    EXPECT_EQ(b->GetPrefixeFichier(), "");
    EXPECT_TRUE(o.sous_repertoire->IsEditable());
    EXPECT_TRUE(o.prefixe->IsEditable());
    o.sous_repertoire->SetValue("petit");
    o.prefixe->SetValue("p-");
    EXPECT_EQ(b->GetRepertoireDestination(), "petit");
    EXPECT_EQ(b->GetPrefixeFichier(), "p-");

    // Exactly two labels sit directly in the box; the quality label belongs to its own slider
    // panel.
    std::vector<wxStaticText*> labels = Enfants<wxStaticText>(b);
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0]->GetLabel(), wxString::FromUTF8("Nom du sous-répertoire: "));
    EXPECT_EQ(labels[1]->GetLabel(), wxString::FromUTF8("Préfixe des fichiers encadrés: "));
    for (wxStaticText* l : labels)
        EXPECT_GE(l->GetSize().GetWidth(), l->GetBestSize().GetWidth());
    wxStaticText* qualite = Enfant<wxStaticText>(o.Sliders().at(0));
    ASSERT_TRUE(qualite);
    EXPECT_EQ(qualite->GetLabel(), wxString::FromUTF8("Qualité d'enregistrement (%) : "));
}

// ---------------------------------------------------------------------------------------------
// Output page.

namespace
{
struct PageSortie : ::testing::Test
{
    FenetreTest fenetre;
    // Members are built in declaration order, so the frame exists before the page, and the page
    // before the lookups that search it.
    PanelParametresSortie* page = new PanelParametresSortie(fenetre.frame, -1);
    PanelSaisieRepertoire* base = Enfant<PanelSaisieRepertoire>(page);
    wxRadioBox* type = Enfant<wxRadioBox>(page);
    wxSpinButton* fleches = Enfant<wxSpinButton>(page);
    wxTextCtrl* lecture = Enfant<wxTextCtrl>(page);
    wxScrolledWindow* zone = Enfant<wxScrolledWindow>(page);
    // A temporary folder that serves as the base output folder.
    imagestest::RepertoireTemporaire t;

    void SetUp() override
    {
        // Any lookup may have returned null; asserting in SetUp stops the test before anything is
        // dereferenced.
        ASSERT_TRUE(base && type && fleches && lecture && zone);
        fenetre.frame->Layout();
        ProcessEvents(20);
    }

    void ChoisitBase()
    {
        // The folder button opens a dialog that wxTEST_DIALOG answers with the temporary path, and
        // the page must then report that path.
        wxTEST_DIALOG(CliqueBouton(Enfant<wxButton>(base)),
                      ChoixRepertoire(wxString::FromUTF8(t.Chemin())));
        ASSERT_EQ(page->GetRepertoireDestination().utf8_string(), t.Chemin());
    }

    void Type(int n)
    {
        SelectionneRadio(type, n);
        ProcessEvents(10);
    }

    void Fleche(bool haut)
    {
        PasSpin(fleches, haut);
        ProcessEvents(5);
    }

    std::vector<PanelSaisieParametresImageSortie*> Boites()
    {
        return Enfants<PanelSaisieParametresImageSortie>(zone);
    }

    // The count arrows and their read-out show only for the simple or multiple type.
    bool RangeeCompteVisible() { return fleches->IsShown() && lecture->IsShown(); }

    // The count read-out is wide enough for its text with the entry's own padding.
    bool LectureEntiere()
    {
        int l = 0, h = 0;
        lecture->GetTextExtent(lecture->GetValue(), &l, &h);
        // GetSizeFromTextSize adds the entry's own borders and padding to the text width.
        return lecture->GetSize().GetWidth() >= lecture->GetSizeFromTextSize(l).GetWidth();
    }

    struct Sortie
    {
        std::string nom, sous_repertoire, prefixe;
        int qualite, taille;
        bool operator==(const Sortie& o) const
        {
            return nom == o.nom && sous_repertoire == o.sous_repertoire && prefixe == o.prefixe &&
                   qualite == o.qualite && taille == o.taille;
        }
        friend std::ostream& operator<<(std::ostream& os, const Sortie& s)
        {
            return os << "{" << s.nom << ", " << s.sous_repertoire << ", " << s.prefixe << ", "
                      << s.qualite << ", " << s.taille << "}";
        }
    };

    // The outputs as the worker reads them.
    std::vector<Sortie> Sorties()
    {
        std::vector<Sortie> v;
        // Reads every index below the count through the page's index getters, converting to UTF-8
        // so accented names compare as std::string.
        for (unsigned i = 0; i < page->GetNombreEncadrement(); ++i)
            v.push_back({page->GetNomSortie(i).utf8_string(),
                         page->GetSousRepertoireDestination(i).utf8_string(),
                         page->GetPrefixeFichier(i).utf8_string(),
                         page->GetQualiteEnregistrement(i), page->GetTailleRedimensionement(i)});
        return v;
    }

    static Sortie Simple(int n)
    {
        const std::string nom = "Sortie " + std::to_string(n);
        // Simple output n: name and subfolder "Sortie n", prefix "cadre-", quality 100, size 0.
        return {nom, nom, "cadre-", 100, 0};
    }
    static std::vector<Sortie> PHPWebGallery()
    {
        // The three fixed outputs of the third type: the first two resize to 500 and the
        // high-resolution one keeps size 0.
        return {{"Image réduite", "", "", 100, 500},
                {"Vignette", "thumbnail", "TN-", 100, 500},
                {"Image Haute Résolution", "pwg_high", "", 100, 0}};
    }
};
} // namespace

TEST_F(PageSortie, PageNeuve)
{
    EXPECT_EQ(page->GetNombreEncadrement(), 0u);
    EXPECT_EQ(page->GetRepertoireDestination(), "");
    // The first choice, "Aucune", is selected, with no boxes and the count row hidden.
    EXPECT_EQ(type->GetSelection(), 0);
    EXPECT_FALSE(RangeeCompteVisible());
    EXPECT_TRUE(Boites().empty());
    EXPECT_EQ(type->GetLabel(), "Type de sortie");
    ASSERT_EQ(type->GetCount(), 3u);
    EXPECT_EQ(type->GetString(0), "Aucune");
    EXPECT_EQ(type->GetString(1), "Encadrement simple ou multiple");
    EXPECT_EQ(type->GetString(2), "Sortie PHPWebGallery");
    // The read-out already holds 1 while hidden.
    EXPECT_EQ(lecture->GetValue(), "1");
    // The three choices side by side, the box at the right of the page.
    EXPECT_GT(type->GetSize().GetWidth(), 3 * type->GetSize().GetHeight());
    // The box's right edge lies within a small margin of the page's right edge.
    EXPECT_GE(type->GetRect().GetRight(), page->GetClientSize().GetWidth() - 6);
}

TEST_F(PageSortie, SansRepertoireDeBaseAucunTypeNeSeChoisit)
{
    // Without a base folder the selection falls back to 0 for both other types.
    for (int n : {1, 2})
    {
        Type(n);
        EXPECT_EQ(type->GetSelection(), 0) << n;
        EXPECT_EQ(page->GetNombreEncadrement(), 0u) << n;
        EXPECT_TRUE(Boites().empty()) << n;
        EXPECT_FALSE(RangeeCompteVisible()) << n;
    }
}

TEST_F(PageSortie, ChaqueTypeApresLeChoixDuRepertoireDeBase)
{
    ChoisitBase();
    Type(1);
    EXPECT_EQ(Sorties(), std::vector<Sortie>{Simple(1)});
    EXPECT_TRUE(RangeeCompteVisible());
    EXPECT_EQ(lecture->GetValue(), "1");
    EXPECT_EQ(Boites().size(), 1u);

    Type(2);
    EXPECT_EQ(Sorties(), PHPWebGallery());
    // The fixed presets hide the count row and freeze every box's text fields.
    EXPECT_FALSE(RangeeCompteVisible());
    EXPECT_EQ(Boites().size(), 3u);
    for (PanelSaisieParametresImageSortie* b : Boites())
    {
        Boite o(b);
        EXPECT_FALSE(o.sous_repertoire->IsEditable());
        EXPECT_FALSE(o.prefixe->IsEditable());
    }

    // Going back to "Aucune" removes every box.
    Type(0);
    EXPECT_EQ(page->GetNombreEncadrement(), 0u);
    EXPECT_TRUE(Boites().empty());
    EXPECT_FALSE(RangeeCompteVisible());
}

TEST_F(PageSortie, LesFlechesAjoutentEtEnlevent)
{
    ChoisitBase();
    Type(1);
    // Down with one output changes nothing.
    Fleche(false);
    // A step down at one output is ignored, so the count never drops below one.
    EXPECT_EQ(Sorties(), std::vector<Sortie>{Simple(1)});
    EXPECT_EQ(lecture->GetValue(), "1");

    for (int i = 0; i < 3; ++i)
        Fleche(true);
    // Three steps up give four default outputs, named in order.
    EXPECT_EQ(Sorties(), (std::vector<Sortie>{Simple(1), Simple(2), Simple(3), Simple(4)}));
    EXPECT_EQ(lecture->GetValue(), "4");
    EXPECT_TRUE(LectureEntiere());
    EXPECT_EQ(Boites().size(), 4u);

    // The third output edited, the fourth removed, then the third: a new third comes back
    // under the same name, with the defaults.
    Boite troisieme(Boites()[2]);
    // The third box is edited so that its removal can be seen to drop the edits.
    troisieme.prefixe->SetValue("modifie-");
    troisieme.Coche(true);
    // Two steps down remove the fourth box, then the third.
    Fleche(false);
    Fleche(false);
    EXPECT_EQ(lecture->GetValue(), "2");
    EXPECT_EQ(Boites().size(), 2u);
    Fleche(true);
    // The new third box is built from the defaults, so the list equals three simple outputs.
    EXPECT_EQ(Sorties(), (std::vector<Sortie>{Simple(1), Simple(2), Simple(3)}));
    EXPECT_EQ(lecture->GetValue(), "3");
}

TEST_F(PageSortie, LesReglagesDesPresetsRestentReglables)
{
    ChoisitBase();
    Type(2);
    std::vector<PanelSaisieParametresImageSortie*> b = Boites();
    ASSERT_EQ(b.size(), 3u);
    Boite reduite(b[0]), haute(b[2]);
    // Preset boxes still take changes: the new size and quality of the first and the 500 of the
    // newly ticked third show through the page getters.
    Deplace(reduite.Taille(), 1024);
    Deplace(reduite.Qualite(), 85);
    haute.Coche(true);
    std::vector<Sortie> attendu = PHPWebGallery();
    attendu[0].taille = 1024;
    attendu[0].qualite = 85;
    attendu[2].taille = 500;
    EXPECT_EQ(Sorties(), attendu);
}

TEST_F(PageSortie, UnChangementDeTypePerdLesSaisies)
{
    ChoisitBase();
    Type(1);
    Boite premiere(Boites()[0]);
    premiere.sous_repertoire->SetValue("ailleurs");
    premiere.prefixe->SetValue("x-");
    Fleche(true);
    // Switching to the presets and back rebuilds a single default output, dropping both the edits
    // and the second output.
    Type(2);
    Type(1);
    EXPECT_EQ(Sorties(), std::vector<Sortie>{Simple(1)});
    EXPECT_EQ(lecture->GetValue(), "1");

    // Five outputs, then "Aucune", then back: one output again.
    for (int i = 0; i < 4; ++i)
        Fleche(true);
    // Four steps up from one give five outputs.
    EXPECT_EQ(page->GetNombreEncadrement(), 5u);
    Type(0);
    EXPECT_EQ(page->GetNombreEncadrement(), 0u);
    Type(1);
    // Leaving for "Aucune" and coming back also resets to one default output.
    EXPECT_EQ(Sorties(), std::vector<Sortie>{Simple(1)});
    EXPECT_EQ(lecture->GetValue(), "1");
}

// A real click on the type already selected keeps every box and every edit; a click on
// another type changes it. Other test programs may share the X server and take a click or a
// key press for a moment: one that did not arrive is made again, after raising the frame.
TEST_F(PageSortie, UnClicSurLeTypeDejaChoisiGardeLesSaisies)
{
    ChoisitBase();
    // The toolkit finds the item under a point given in screen coordinates.
    auto Point = [&](int item)
    {
        // Scans the radio box on a two-pixel grid for the first point over the item, then returns
        // a point a little further in, or (-1, -1) when no point matches.
        const wxRect r = type->GetScreenRect();
        for (int y = r.GetTop(); y < r.GetBottom(); y += 2)
            for (int x = r.GetLeft(); x < r.GetRight(); x += 2)
                if (type->GetItemFromPoint(wxPoint(x, y)) == item)
                    return wxPoint(x + 6, y + 6);
        return wxPoint(-1, -1);
    };
    auto Clique = [&](int item, const std::function<bool()>& arrive)
    {
        SCOPED_TRACE(item);
        CliqueALaSouris(
            fenetre.frame, [&] { return Point(item); }, arrive);
    };
    Clique(1, [&] { return type->GetSelection() == 1; });
    ASSERT_EQ(type->GetSelection(), 1);
    EXPECT_EQ(page->GetNombreEncadrement(), 1u);
    Fleche(true);
    Boite premiere(Boites()[0]);
    premiere.prefixe->SetValue("garde-");

    int clics = 0;
    // The selection cannot change on an item already selected, so this arrival check simply
    // succeeds from its second call, when clics is already 1.
    Clique(1, [&] { return clics++ > 0; });
    ProcessEvents(100);
    // Both boxes and the edited prefix remain, so the click did not rebuild the list.
    EXPECT_EQ(page->GetNombreEncadrement(), 2u);
    EXPECT_EQ(page->GetPrefixeFichier(0), "garde-");
    EXPECT_EQ(lecture->GetValue(), "2");

    Clique(2, [&] { return type->GetSelection() == 2; });
    EXPECT_EQ(Sorties(), PHPWebGallery());
}

// The real spin button, worked with the keyboard: every key press adds or removes exactly
// one output, whatever the spin button's own value.
TEST_F(PageSortie, LesTouchesFlecheDuBoutonSuiventLaTouche)
{
    ChoisitBase();
    Type(1);
    wxUIActionSimulator sim;
    auto Appuie = [&](int touche)
    {
        fenetre.frame->Raise();
        // The frame is raised and the spin button focused before every press, so the key reaches
        // the arrows.
        fleches->SetFocus();
        ProcessEvents(30);
        sim.Char(touche);
    };
    // Presses until the count reaches `attendu`: a press that added or removed more than
    // one output would step over it.
    auto JusquA = [&](int touche, unsigned attendu)
    {
        // At most 20 presses, each followed by a wait of up to 500 for the count to change,
        // stopping as soon as the count equals the target.
        for (int essai = 0; essai < 20 && page->GetNombreEncadrement() != attendu; ++essai)
        {
            const unsigned avant = page->GetNombreEncadrement();
            Appuie(touche);
            ProcessEventsUntil([&] { return page->GetNombreEncadrement() != avant; }, 500);
        }
        return page->GetNombreEncadrement();
    };
    EXPECT_EQ(JusquA(WXK_UP, 4), 4u);
    EXPECT_EQ(lecture->GetValue(), "4");
    // The count is still 4 after more pumping, so no late key event added an output.
    ProcessEvents(100);
    EXPECT_EQ(page->GetNombreEncadrement(), 4u);
    EXPECT_EQ(JusquA(WXK_DOWN, 1), 1u);
    EXPECT_EQ(lecture->GetValue(), "1");
    // At one output, down does nothing.
    for (int i = 0; i < 3; ++i)
        Appuie(WXK_DOWN);
    // Three presses at one output leave one output.
    ProcessEvents(200);
    EXPECT_EQ(page->GetNombreEncadrement(), 1u);
    EXPECT_EQ(JusquA(WXK_UP, 2), 2u);
    EXPECT_EQ(Sorties(), (std::vector<Sortie>{Simple(1), Simple(2)}));
}

// With twenty outputs every box can be scrolled to, and a box that grows its size slider
// makes room instead of covering the next one.
TEST_F(PageSortie, VingtSortiesSontToutesAtteignables)
{
    ChoisitBase();
    Type(1);
    // Nineteen steps up from one give twenty outputs.
    for (int i = 0; i < 19; ++i)
        Fleche(true);
    ProcessEvents(50);
    std::vector<PanelSaisieParametresImageSortie*> b = Boites();
    ASSERT_EQ(b.size(), 20u);
    EXPECT_EQ(lecture->GetValue(), "20");
    EXPECT_TRUE(LectureEntiere());

    // Walks the boxes in unscrolled coordinates: each must start at or below the previous box's
    // bottom and be at least its best height, and the virtual area must reach the last bottom.
    auto VerifieEmpilees = [&]
    {
        b = Boites();
        int bas = 0;
        for (PanelSaisieParametresImageSortie* boite : b)
        {
            const wxPoint haut = zone->CalcUnscrolledPosition(boite->GetPosition());
            EXPECT_GE(haut.y, bas) << boite->GetNomSortie();
            EXPECT_GE(boite->GetSize().GetHeight(), boite->GetBestSize().GetHeight())
                << boite->GetNomSortie();
            bas = haut.y + boite->GetSize().GetHeight();
        }
        EXPECT_GE(zone->GetVirtualSize().GetHeight(), bas);
    };
    VerifieEmpilees();

    // Ticking box eleven makes it taller; running the check again shows the boxes after it moved
    // down.
    Boite(b[10]).Coche(true);
    ProcessEvents(20);
    VerifieEmpilees();

    // Scrolled to the end, the last box is in view.
    zone->Scroll(0, zone->GetVirtualSize().GetHeight());
    ProcessEvents(20);
    const wxRect derniere = b.back()->GetRect();
    EXPECT_GE(derniere.GetTop(), 0);
    EXPECT_LE(derniere.GetBottom(), zone->GetClientSize().GetHeight());

    // Back to one output, the area shrinks with it.
    Type(0);
    Type(1);
    ProcessEvents(20);
    // A virtual height no taller than the client area leaves nothing to scroll.
    EXPECT_LE(zone->GetVirtualSize().GetHeight(), zone->GetClientSize().GetHeight());
}

// Real wheel steps over the sliders and arrows of a scrolled list of outputs: the
// list scrolls, no quality or size moves.
TEST_F(PageSortie, LaMoletteDefileSansChangerDeReglage)
{
    ChoisitBase();
    Type(1);
    for (int i = 0; i < 5; ++i)
        Fleche(true);
    Boite(Boites().at(0)).Coche(true);
    fenetre.frame->Raise();
    ProcessEvents(50);
    // Six outputs and a ticked first box make the list more than 200 pixels taller than the view,
    // so it can scroll.
    ASSERT_GT(zone->GetVirtualSize().y, zone->GetClientSize().y + 200);
    const std::vector<Sortie> avant = Sorties();
    ASSERT_EQ(avant.at(0).taille, 500);
    auto Debut = [&]
    {
        int x = 0, y = 0;
        // The vertical view start in scroll units; above 0 means the list has scrolled.
        zone->GetViewStart(&x, &y);
        return y;
    };
    auto Centre = [](wxWindow* w) { return w->GetScreenRect().GetPosition() + w->GetSize() / 2; };
    // Each target is looked up again at every use, since scrolling moves it: the quality slider,
    // the size slider and the size input's arrows.
    const std::function<wxWindow*()> sous_le_pointeur[] = {
        [&] { return Boite(Boites()[0]).Qualite(); },
        [&] { return Boite(Boites()[0]).Taille(); },
        [&] { return Enfant<wxSpinButton>(Boite(Boites()[0]).Sliders().at(1)); },
    };
    for (const auto& controle : sous_le_pointeur)
    {
        zone->Scroll(0, 0);
        ProcessEvents(20);
        ASSERT_TRUE(TourneMolette(Centre(controle()), 2));
        EXPECT_TRUE(ProcessEventsUntil([&] { return Debut() > 0; }, 2000));
        // Every output keeps its settings, including the size of 500.
        EXPECT_EQ(Sorties(), avant);
    }
}

TEST_F(PageSortie, UnIndexHorsDeLaListeNeLitRien)
{
#ifdef NDEBUG
    // In release builds an index outside the list reads an empty string or 0, both before any
    // output exists and past the single one; index 0 still reads quality 100.
    EXPECT_EQ(page->GetNomSortie(0), "");
    EXPECT_EQ(page->GetSousRepertoireDestination(-1), "");
    ChoisitBase();
    Type(1);
    EXPECT_EQ(page->GetPrefixeFichier(1), "");
    EXPECT_EQ(page->GetQualiteEnregistrement(1), 0);
    EXPECT_EQ(page->GetTailleRedimensionement(7), 0);
    EXPECT_EQ(page->GetQualiteEnregistrement(0), 100);
#else
    // Debug builds assert on such indices instead, so the test is skipped there.
    GTEST_SKIP() << "asserts in debug builds";
#endif
}

// Real wheel steps over the count row of the simple or multiple type, on the
// read-out and on each arrow, up and down: the count and the boxes stay; a click
// on an arrow still changes them.
TEST_F(PageSortie, LaMoletteNeChangePasLeNombre)
{
    ChoisitBase();
    Type(1);
    Fleche(true);
    fenetre.frame->Raise();
    ProcessEvents(50);
    ASSERT_TRUE(RangeeCompteVisible());
    ASSERT_EQ(Boites().size(), 2u);
    const wxRect r = fleches->GetScreenRect();
    // GTK lays the arrows out side by side: down on the left, up on the right.
    const wxPoint haut(r.x + r.width * 3 / 4, r.y + r.height / 2);
    const wxPoint bas(r.x + r.width / 4, r.y + r.height / 2);
    const wxRect l = lecture->GetScreenRect();
    const wxPoint champ(l.x + l.width / 2, l.y + l.height / 2);
    // Each pointer spot gets wheel turns of one and three notches in both directions, and the
    // count must stay at 2 after every turn.
    for (const wxPoint& pointeur : {champ, haut, bas})
        for (int crans : {1, -1, 3, -3})
        {
            SCOPED_TRACE(testing::Message() << pointeur.x << "," << pointeur.y << " " << crans);
            ASSERT_TRUE(TourneMolette(pointeur, crans));
            ProcessEvents(50);
            EXPECT_EQ(lecture->GetValue(), "2");
            EXPECT_EQ(Boites().size(), 2u);
            EXPECT_EQ(page->GetNombreEncadrement(), 2u);
        }
    // A real click on the up arrow still adds an output, and one on the down arrow removes it.
    CliqueALaSouris(
        fenetre.frame, [&] { return haut; }, [&] { return Boites().size() == 3u; });
    EXPECT_EQ(lecture->GetValue(), "3");
    EXPECT_EQ(page->GetNombreEncadrement(), 3u);
    CliqueALaSouris(
        fenetre.frame, [&] { return bas; }, [&] { return Boites().size() == 2u; });
    EXPECT_EQ(lecture->GetValue(), "2");
    EXPECT_EQ(page->GetNombreEncadrement(), 2u);
}

namespace
{
// Reuses the page fixture with a key-press scenario as its parameter.
struct FrappeSurLeNombreDeSorties : PageSortie, ::testing::WithParamInterface<Frappe>
{
};
} // namespace

// Real keys on the count's arrows, after a real click or with the focus given, then
// the focus taken away: only the click and the Up and Down keys add or remove an
// output, and the outputs keep their settings.
TEST_P(FrappeSurLeNombreDeSorties, SeulsLeClicEtLesFlechesChangentLeNombre)
{
    const Frappe& f = GetParam();
    ChoisitBase();
    Type(1);
    Fleche(true);
    // The second output is edited and given size 1200, so any rebuild of the list would show in
    // the comparison.
    Boite derniere(Boites().at(1));
    derniere.prefixe->SetValue("garde-");
    derniere.Coche(true);
    Deplace(derniere.Taille(), 1200);
    std::vector<Sortie> attendu = Sorties();
    ASSERT_EQ(attendu.size(), 2u);
    ASSERT_EQ(attendu[1].prefixe, "garde-");
    ASSERT_EQ(attendu[1].taille, 1200);

    ASSERT_NO_FATAL_FAILURE(
        TapeSurFleches(fenetre.frame, fleches, f,
                       [&] { return static_cast<int>(page->GetNombreEncadrement()) - 2; }));
    // A positive step adds a default third output, a negative step removes the edited second one,
    // and a zero step leaves the list as it was.
    if (f.pas > 0)
        attendu.push_back(Simple(3));
    else if (f.pas < 0)
        attendu.pop_back();
    EXPECT_EQ(Sorties(), attendu);
    EXPECT_EQ(Boites().size(), attendu.size());
    // The read-out shows the resulting count.
    EXPECT_EQ(lecture->GetValue(), wxString::Format("%d", static_cast<int>(attendu.size())));
}

INSTANTIATE_TEST_SUITE_P(Frappes, FrappeSurLeNombreDeSorties,
                         ::testing::ValuesIn(frappes_sur_fleches),
                         [](const ::testing::TestParamInfo<Frappe>& info)
                         { return std::string(info.param.nom); });
