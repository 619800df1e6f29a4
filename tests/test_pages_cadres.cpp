#include <gtest/gtest.h>

#include <stdexcept>

#include <wx/checkbox.h>
#include <wx/statbox.h>
#include <wx/uiaction.h>

#include "GuiTest.h"
#include "OutilsGui.h"
#include "PanelCadres.h"
#include "PanelSaisieSlider.h"

namespace
{
// The children of one frame box.
struct Boite
{
    PanelSaisieParametresCadre* panel;
    wxString titre;
    wxSlider* slider;
    wxSpinButton* spin;
    wxButton* bouton;
    wxCheckBox* auto_;

    explicit Boite(PanelSaisieParametresCadre* p) : panel(p)
    {
        for (wxStaticBox* boite : Enfants<wxStaticBox>(p))
            if (boite->GetLabel() != "Couleur")
                titre = boite->GetLabel();
        slider = Descendants<wxSlider>(p).at(0);
        spin = Descendants<wxSpinButton>(p).at(0);
        bouton = Enfants<wxButton>(p).at(0);
        auto_ = Enfants<wxCheckBox>(p).at(0);
    }
};

// A frames page filling a shown frame.
struct Page
{
    FenetreTest fenetre;
    PanelCadres* page;
    wxTextCtrl* lecture;
    wxSpinButton* spin;
    wxScrolledWindow* sw;

    explicit Page(int nombre, wxSize taille = wxSize(900, 700)) : fenetre(taille)
    {
        page = new PanelCadres(nombre, fenetre.frame, -1);
        EmpileDansFenetre(fenetre.frame, {page});
        lecture = Enfants<wxTextCtrl>(page).at(0);
        spin = Enfants<wxSpinButton>(page).at(0);
        sw = Enfants<wxScrolledWindow>(page).at(0);
    }

    std::vector<Boite> Boites()
    {
        std::vector<Boite> boites;
        for (PanelSaisieParametresCadre* p : Enfants<PanelSaisieParametresCadre>(sw))
            boites.emplace_back(p);
        return boites;
    }

    // Count, read-out, boxes, titles and getters all agree on `n`.
    void VerifieNombre(int n)
    {
        EXPECT_EQ(lecture->GetValue(), wxString::Format("%d", n));
        std::vector<Boite> boites = Boites();
        ASSERT_EQ(static_cast<int>(boites.size()), n);
        EXPECT_EQ(static_cast<int>(sw->GetSizer()->GetItemCount()), n);
        for (int i = 0; i < n; ++i)
        {
            EXPECT_EQ(boites[i].titre, wxString::Format("Cadre %d", i + 1));
            EXPECT_EQ(sw->GetSizer()->GetItem(i)->GetWindow(), boites[i].panel);
        }
        EXPECT_EQ(static_cast<int>(page->GetPourcentages().size()), n);
        EXPECT_EQ(static_cast<int>(page->GetCouleurs().size()), n);
        EXPECT_EQ(static_cast<int>(page->GetCouleursAuto().size()), n);
    }
};

const wxColour noir(0, 0, 0);
} // namespace

TEST(PanelCadres, ConstruiteAvecTroisCadres)
{
    Page p(3);
    EXPECT_EQ(Enfants<wxStaticText>(p.page).at(0)->GetLabel(), "Nombre de cadres: ");
    p.VerifieNombre(3);
    std::vector<Boite> boites = p.Boites();
    for (size_t i = 1; i < boites.size(); ++i)
        EXPECT_LT(boites[i - 1].panel->GetPosition().y, boites[i].panel->GetPosition().y);
    EXPECT_EQ(p.page->GetPourcentages(), (std::vector<double>{1.5, 1.5, 1.5}));
    EXPECT_EQ(p.page->GetCouleurs(), (std::vector<wxColour>{noir, noir, noir}));
    EXPECT_EQ(p.page->GetCouleursAuto(), (std::vector<bool>{false, false, false}));
    // Each box shows its width read-out whole.
    for (const Boite& b : boites)
        EXPECT_EQ(
            Enfants<wxTextCtrl>(Descendants<PanelSaisieSlider>(b.panel).at(0)).at(0)->GetValue(),
            "1.5");
}

TEST(PanelCadres, ConstruiteSansCadre)
{
    // A narrow frame: the page still needs its 700 px.
    Page p(0, wxSize(300, 300));
    p.VerifieNombre(0);
    EXPECT_TRUE(p.page->GetPourcentages().empty());
    EXPECT_GE(p.page->GetBestSize().x, 700);
    p.fenetre.frame->GetSizer()->SetSizeHints(p.fenetre.frame);
    EXPECT_GE(p.page->GetSize().x, 700);

    // A down step at 0 changes nothing and logs nothing.
    JournalTest journal;
    PasSpin(p.spin, false);
    p.VerifieNombre(0);
    EXPECT_TRUE(journal.Erreurs().empty());
    PasSpin(p.spin, true);
    p.VerifieNombre(1);
    EXPECT_EQ(p.page->GetPourcentages(), std::vector<double>{1.5});
}

TEST(PanelCadres, RetraitPuisAjoutRendLesValeursParDefaut)
{
    Page p(3);
    Boite derniere = p.Boites().at(2);
    Glisse(derniere.slider, 42);
    derniere.bouton->SetBackgroundColour(wxColour(10, 20, 30));
    derniere.auto_->SetValue(true);
    EXPECT_EQ(p.page->GetPourcentages()[2], 4.2);

    PasSpin(p.spin, false);
    p.VerifieNombre(2);
    PasSpin(p.spin, true);
    p.VerifieNombre(3);
    EXPECT_EQ(p.page->GetPourcentages(), (std::vector<double>{1.5, 1.5, 1.5}));
    EXPECT_EQ(p.page->GetCouleurs(), (std::vector<wxColour>{noir, noir, noir}));
    EXPECT_EQ(p.page->GetCouleursAuto(), (std::vector<bool>{false, false, false}));

    // Removing every frame, then one step more.
    for (int i = 0; i < 4; ++i)
        PasSpin(p.spin, false);
    p.VerifieNombre(0);
}

TEST(PanelCadres, LaKiemeBoiteNeChangeQueLElementKMoinsUn)
{
    Page p(4);
    for (int k = 1; k <= 4; ++k)
    {
        SCOPED_TRACE(k);
        PasSpin(p.spin, false); // back to the defaults: remove all and add again
        while (!p.Boites().empty())
            PasSpin(p.spin, false);
        for (int i = 0; i < 4; ++i)
            PasSpin(p.spin, true);
        Boite b = p.Boites().at(k - 1);

        // Width through the box's own arrows, flag through its check box's event.
        PasSpin(b.spin, true);
        CocheCase(b.auto_, true);
        const wxColour choisie(200, 100, 50);
        ChoixCouleur choix(choisie, wxID_OK);
        wxTEST_DIALOG(CliqueBouton(b.bouton), choix);

        std::vector<double> largeurs = p.page->GetPourcentages();
        std::vector<wxColour> couleurs = p.page->GetCouleurs();
        std::vector<bool> autos = p.page->GetCouleursAuto();
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_DOUBLE_EQ(largeurs[i], i == k - 1 ? 1.6 : 1.5);
            EXPECT_EQ(couleurs[i], i == k - 1 ? choisie : noir);
            EXPECT_EQ(autos[i], i == k - 1);
        }
    }
}

// Each up step adds a frame whatever the spin button's own value, each down
// step removes one, down to 0.
TEST(PanelCadres, LeNombreSuitLaFlecheParEvenements)
{
    Page p(0);
    for (int i = 1; i <= 150; ++i)
        PasSpin(p.spin, true);
    p.VerifieNombre(150);
    for (int i = 1; i <= 160; ++i)
        PasSpin(p.spin, false);
    p.VerifieNombre(0);
}

// The same through the toolkit's own arrow handling of the focused spin
// button, which reads the direction from the change of its value.
TEST(PanelCadres, LeNombreSuitLaFlecheAuClavier)
{
    Page p(0);
    ASSERT_TRUE(DonneFocus(p.spin));
    wxUIActionSimulator sim;
    auto nombre = [&] { return wxAtoi(p.lecture->GetValue()); };
    for (int i = 1; i <= 150; ++i)
    {
        sim.Char(WXK_UP);
        ASSERT_TRUE(ProcessEventsUntil([&] { return nombre() == i; }, 2000))
            << "up step " << i << " gave " << nombre();
    }
    p.VerifieNombre(150);
    // The arrows' own position is back in the middle, far from a wrap.
    EXPECT_TRUE(ProcessEventsUntil([&] { return p.spin->GetValue() == 500000; }, 2000))
        << p.spin->GetValue();
    for (int i = 149; i >= 0; --i)
    {
        sim.Char(WXK_DOWN);
        ASSERT_TRUE(ProcessEventsUntil([&] { return nombre() == i; }, 2000))
            << "down step to " << i << " gave " << nombre();
    }
    p.VerifieNombre(0);
}

TEST(PanelCadres, CreationEchoueeRemetLaPageEnAccord)
{
    Page p(2);
    JournalTest journal;
    PanelCadres::essai_creation_cadre = [](int)
    { throw std::runtime_error(wxString::FromUTF8("mémoire épuisée").utf8_string()); };
    PasSpin(p.spin, true);
    PanelCadres::essai_creation_cadre = nullptr;
    ASSERT_EQ(journal.Erreurs().size(), 1u);
    EXPECT_EQ(journal.Erreurs()[0], wxString::FromUTF8("On ne peut plus créer un nouveau cadre: "
                                                       "mémoire épuisée"));
    p.VerifieNombre(2);

    // The page goes on normally afterwards.
    PasSpin(p.spin, true);
    p.VerifieNombre(3);
    EXPECT_EQ(journal.Erreurs().size(), 1u);

    // A failure from the standard library's own family is caught the same way.
    PanelCadres::essai_creation_cadre = [](int) { throw std::bad_alloc(); };
    PasSpin(p.spin, true);
    PanelCadres::essai_creation_cadre = nullptr;
    ASSERT_EQ(journal.Erreurs().size(), 2u);
    EXPECT_TRUE(journal.Erreurs()[1].StartsWith(
        wxString::FromUTF8("On ne peut plus créer un nouveau cadre: ")));
    p.VerifieNombre(3);
}

// With 40 frames, added after construction, every box can be scrolled into
// view, and the scroll range shrinks again when frames are removed.
TEST(PanelCadres, DefilementSuitLesCadres)
{
    Page p(3);
    for (int i = 0; i < 37; ++i)
        PasSpin(p.spin, true);
    ProcessEvents(50);
    p.VerifieNombre(40);
    std::vector<Boite> boites = p.Boites();
    const int hauteur_visible = p.sw->GetClientSize().y;
    ASSERT_GT(hauteur_visible, 0);
    int pas_x = 0, pas_y = 0;
    p.sw->GetScrollPixelsPerUnit(&pas_x, &pas_y);
    ASSERT_GT(pas_y, 0);
    const int hauteur_virtuelle = p.sw->GetVirtualSize().y;
    for (const Boite& b : boites)
    {
        // Scroll so that the box's top is at the top, as far as the range allows.
        int haut = 0;
        p.sw->CalcUnscrolledPosition(0, b.panel->GetPosition().y, nullptr, &haut);
        p.sw->Scroll(0, haut / pas_y);
        ProcessEvents(5);
        const wxRect r = b.panel->GetRect();
        EXPECT_GE(r.GetTop(), 0) << b.titre;
        EXPECT_LE(r.GetBottom(), hauteur_visible) << b.titre;
    }
    EXPECT_GT(hauteur_virtuelle, 40 * boites[0].panel->GetSize().y);

    for (int i = 0; i < 38; ++i)
        PasSpin(p.spin, false);
    ProcessEvents(50);
    p.VerifieNombre(2);
    // Two boxes fit: nothing is left to scroll.
    EXPECT_LE(p.sw->GetVirtualSize().y, p.sw->GetClientSize().y);
    p.sw->Scroll(0, 1000);
    ProcessEvents(5);
    int x = 0, y = 0;
    p.sw->GetViewStart(&x, &y);
    EXPECT_EQ(y, 0);
    EXPECT_GE(p.Boites().at(0).panel->GetPosition().y, 0);
}

// Real wheel steps over a scrolled list of twelve frames: the list scrolls as it
// does under the wheel elsewhere, and no width moves, whichever control is under
// the pointer; the sliders keep their keyboard, their mouse and their arrows.
TEST(PanelCadres, LaMoletteDefileSansChangerDeValeur)
{
    Page p(12, wxSize(900, 380));
    p.fenetre.frame->Raise();
    ProcessEvents(50);
    std::vector<Boite> boites = p.Boites();
    ASSERT_GT(p.sw->GetVirtualSize().y, 2 * p.sw->GetClientSize().y);
    auto Debut = [&]
    {
        int x = 0, y = 0;
        p.sw->GetViewStart(&x, &y);
        return y;
    };
    auto Lectures = [&]
    {
        std::vector<wxString> v;
        for (PanelSaisieSlider* s : Descendants<PanelSaisieSlider>(p.sw))
            v.push_back(Enfant<wxTextCtrl>(s)->GetValue());
        return v;
    };
    const std::vector<double> largeurs(12, 1.5);
    const std::vector<wxString> lectures(12, "1.5");
    auto Centre = [](wxWindow* w) { return w->GetScreenRect().GetPosition() + w->GetSize() / 2; };

    // The step of one notch over a box's title, where no control takes the wheel.
    wxStaticBox* titre = Enfants<wxStaticBox>(boites[1].panel).back();
    ASSERT_TRUE(TourneMolette(titre->GetScreenRect().GetPosition() + wxPoint(20, 5), 1));
    ASSERT_TRUE(ProcessEventsUntil([&] { return Debut() > 0; }, 2000));
    const int cran = Debut();
    p.sw->Scroll(0, 0);
    ProcessEvents(20);

    // Over the thumb of "Cadre 2", then over whatever the list brings under the pointer.
    const wxPoint pointeur = Centre(boites[1].slider);
    for (int i = 1; i <= 4; ++i)
    {
        SCOPED_TRACE(i);
        ASSERT_TRUE(TourneMolette(pointeur, 1));
        EXPECT_TRUE(ProcessEventsUntil([&] { return Debut() == i * cran; }, 2000)) << Debut();
        EXPECT_EQ(p.page->GetPourcentages(), largeurs);
        EXPECT_EQ(Lectures(), lectures);
    }
    // Over the fine-adjust arrows, down and up.
    boites = p.Boites();
    const Boite* visible = nullptr;
    for (const Boite& b : boites)
        if (!visible && b.panel->GetPosition().y > 0)
            visible = &b;
    ASSERT_TRUE(visible);
    const int avant = Debut();
    ASSERT_TRUE(TourneMolette(Centre(visible->spin), 2));
    EXPECT_TRUE(ProcessEventsUntil([&] { return Debut() == avant + 2 * cran; }, 2000));
    EXPECT_EQ(p.page->GetPourcentages(), largeurs);
    // Back to the top, past it: nothing moves either.
    ASSERT_TRUE(TourneMolette(pointeur, -12));
    EXPECT_TRUE(ProcessEventsUntil([&] { return Debut() == 0; }, 2000));
    EXPECT_EQ(p.page->GetPourcentages(), largeurs);
    EXPECT_EQ(Lectures(), lectures);
    // At the end of the list, further notches change nothing.
    p.sw->Scroll(0, p.sw->GetVirtualSize().y);
    ProcessEvents(20);
    const int fin = Debut();
    ASSERT_GT(fin, 0);
    ASSERT_TRUE(TourneMolette(Centre(p.Boites().back().slider), 3));
    EXPECT_EQ(Debut(), fin);
    EXPECT_EQ(p.page->GetPourcentages(), largeurs);
    EXPECT_EQ(Lectures(), lectures);

    // The last frame's slider still answers its keys, a click in its trough and its arrows.
    Boite derniere = p.Boites().back();
    wxTextCtrl* lecture = Enfant<wxTextCtrl>(derniere.slider->GetParent());
    ASSERT_TRUE(DonneFocus(derniere.slider));
    wxUIActionSimulator sim;
    sim.Char(WXK_RIGHT);
    ASSERT_TRUE(ProcessEventsUntil([&] { return derniere.slider->GetValue() == 16; }, 2000));
    EXPECT_EQ(lecture->GetValue(), "1.6");
    const wxRect r = derniere.slider->GetScreenRect();
    CliqueALaSouris(
        p.fenetre.frame, [&] { return wxPoint(r.x + r.width * 9 / 10, r.y + r.height / 2); },
        [&] { return derniere.slider->GetValue() > 100; });
    EXPECT_GT(derniere.slider->GetValue(), 100);
    EXPECT_EQ(lecture->GetValue(), wxString::Format("%g", derniere.slider->GetValue() / 10.0));
    const int position = derniere.slider->GetValue();
    const wxRect f = derniere.spin->GetScreenRect();
    // GTK draws the arrows side by side, "-" then "+".
    CliqueALaSouris(
        p.fenetre.frame, [&] { return wxPoint(f.x + f.width * 3 / 4, f.y + f.height / 2); },
        [&] { return derniere.slider->GetValue() != position; });
    EXPECT_EQ(derniere.slider->GetValue(), position + 1);
    EXPECT_EQ(lecture->GetValue(), wxString::Format("%g", (position + 1) / 10.0));
    std::vector<double> attendues = largeurs;
    attendues.back() = (position + 1) / 10.0;
    EXPECT_EQ(p.page->GetPourcentages(), attendues);
}

TEST(PanelSaisieParametresCadre, NouvelleBoite)
{
    FenetreTest f;
    PanelSaisieParametresCadre* panel =
        new PanelSaisieParametresCadre(f.frame, -1, "Cadre 7", wxColour(255, 0, 0));
    Boite b(panel);
    EXPECT_EQ(b.titre, "Cadre 7");
    EXPECT_EQ(b.bouton->GetLabel(), "-             -");
    EXPECT_TRUE(b.bouton->HasFlag(wxBU_EXACTFIT));
    EXPECT_EQ(b.bouton->GetForegroundColour(), wxColour(255, 0, 0));
    EXPECT_EQ(b.auto_->GetLabel(), "Couleur Auto.");
    EXPECT_DOUBLE_EQ(panel->GetPourcentage(), 1.5);
    EXPECT_EQ(panel->GetCouleur(), wxColour(255, 0, 0));
    EXPECT_FALSE(panel->GetCouleurAuto());

    // Ticking the flag leaves the colour alone.
    b.auto_->SetValue(true);
    EXPECT_TRUE(panel->GetCouleurAuto());
    EXPECT_EQ(panel->GetCouleur(), wxColour(255, 0, 0));
    EXPECT_TRUE(b.bouton->IsEnabled());
}

TEST(PanelSaisieParametresCadre, DialogueDeCouleur)
{
    FenetreTest f;
    PanelSaisieParametresCadre* panel =
        new PanelSaisieParametresCadre(f.frame, -1, "Cadre 1", wxColour(255, 0, 0));
    Boite b(panel);
    VerifieDialogueCouleur(b.bouton, [&] { return panel->GetCouleur(); });
}

// Real wheel steps over the count row, on the read-out and on each arrow, up and
// down: the count and the boxes stay; a click on an arrow still changes them.
TEST(PanelCadres, LaMoletteNeChangePasLeNombre)
{
    Page p(3, wxSize(900, 500));
    p.fenetre.frame->Raise();
    ProcessEvents(50);
    const wxRect fleches = p.spin->GetScreenRect();
    // GTK lays the arrows out side by side: down on the left, up on the right.
    const wxPoint haut(fleches.x + fleches.width * 3 / 4, fleches.y + fleches.height / 2);
    const wxPoint bas(fleches.x + fleches.width / 4, fleches.y + fleches.height / 2);
    const wxRect lecture = p.lecture->GetScreenRect();
    const wxPoint champ(lecture.x + lecture.width / 2, lecture.y + lecture.height / 2);
    for (const wxPoint& pointeur : {champ, haut, bas})
        for (int crans : {1, -1, 3, -3})
        {
            SCOPED_TRACE(testing::Message() << pointeur.x << "," << pointeur.y << " " << crans);
            ASSERT_TRUE(TourneMolette(pointeur, crans));
            ProcessEvents(50);
            p.VerifieNombre(3);
        }
    auto nombre = [&] { return wxAtoi(p.lecture->GetValue()); };
    CliqueALaSouris(
        p.fenetre.frame, [&] { return haut; }, [&] { return nombre() == 4; });
    p.VerifieNombre(4);
    CliqueALaSouris(
        p.fenetre.frame, [&] { return bas; }, [&] { return nombre() == 3; });
    p.VerifieNombre(3);
}

namespace
{
class FrappeSurLeNombre : public ::testing::TestWithParam<Frappe>
{
};
} // namespace

// Real keys on the count's arrows, after a real click or with the focus given, then
// the focus taken away: only the click and the Up and Down keys add or remove a frame,
// and the boxes keep their settings.
TEST_P(FrappeSurLeNombre, SeulsLeClicEtLesFlechesChangentLeNombre)
{
    const Frappe& f = GetParam();
    Page p(3, wxSize(900, 500));
    Boite derniere = p.Boites().at(2);
    Glisse(derniere.slider, 42);
    derniere.bouton->SetBackgroundColour(wxColour(10, 20, 30));
    derniere.auto_->SetValue(true);
    std::vector<double> largeurs = p.page->GetPourcentages();
    std::vector<wxColour> couleurs = p.page->GetCouleurs();
    std::vector<bool> autos = p.page->GetCouleursAuto();
    ASSERT_EQ(largeurs, (std::vector<double>{1.5, 1.5, 4.2}));

    ASSERT_NO_FATAL_FAILURE(TapeSurFleches(p.fenetre.frame, p.spin, f,
                                           [&] { return wxAtoi(p.lecture->GetValue()) - 3; }));
    const int n = 3 + f.pas;
    p.VerifieNombre(n);
    largeurs.resize(n, 1.5);
    couleurs.resize(n, noir);
    autos.resize(n, false);
    EXPECT_EQ(p.page->GetPourcentages(), largeurs);
    EXPECT_EQ(p.page->GetCouleurs(), couleurs);
    EXPECT_EQ(p.page->GetCouleursAuto(), autos);
}

INSTANTIATE_TEST_SUITE_P(Frappes, FrappeSurLeNombre, ::testing::ValuesIn(frappes_sur_fleches),
                         [](const ::testing::TestParamInfo<Frappe>& info)
                         { return std::string(info.param.nom); });
