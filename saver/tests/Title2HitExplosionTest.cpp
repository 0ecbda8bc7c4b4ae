// The explosion a title-2 shot makes where it lands is the shooter's: the small ground burst
// (sprites 13-16) for a shooter of the ground groups (tanks, artillery, anti-aircraft, armour;
// infantry and support), the air burst (17-20) for every other shooter, whatever it hits.

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "saver/Title2Battle.h"
#include "saver/tests/Title2Fixture.h"

namespace zv::saver {
namespace {

// The class group of a key letter, as the unit data's key table gives it.
int HitGroupOfKey(char key) {
    switch (key) {
        case 'D': return 3;
        case 'I': case 'T': return 2;
        case 'P': case 'R': case 'S': case 'U': return 1;
        default: return 0;
    }
}

int HitBurstOfKey(char key) {
    const int group = HitGroupOfKey(key);
    return group == 1 || group == 2 ? 13 : 17;
}

class Title2HitExplosion : public testing::Title2BattleTest {
  protected:
    char KeyOf(int row) const { return battle->Unit(row).Key(); }

    // The sprite of the first explosion of one shell flown by the side `shooterA` names.
    int FirstBurst(bool shooterA) {
        Title2Side& shooter = shooterA ? battle->a : battle->b;
        Title2Side& target = shooterA ? battle->b : battle->a;
        for (Title2Side* side : {&battle->a, &battle->b}) {
            side->x.fill(0);
            side->present.fill(false);
            side->fighter.fires = 0;
        }
        shooter.x[0] = shooterA ? 100 : 200, shooter.y[0] = 50, shooter.present[0] = true;
        target.x[0] = shooterA ? 200 : 100, target.y[0] = 50, target.present[0] = true;
        shooter.fighter.weaponKind = 4;  // a single shell
        shooter.fighter.fires = 1;
        shooter.fighter.hitChance = 0;
        battle->NewFight();
        if (battle->AnimateTitle2Fight(shooterA, shooterA) != 1) return -1;
        for (int step = 0; step < 100; ++step) {
            for (const Title2Effect& e : battle->Effects())
                if (e.sprite != 0) return e.sprite - 1;
            if (battle->AnimateTitle2Fight(shooterA, shooterA) == 0) return -1;
        }
        return -1;
    }

};

TEST_F(Title2HitExplosion, EachSideBurstsByItsOwnGroup) {
    // Pairings of every kind drawn from the seeds, both sides' bursts checked against their keys;
    // kept: one seed where an air shooter meets a ground one and one the other way round.
    uint32_t airOnGround = 0, groundOnAir = 0;
    std::set<std::pair<char, char>> seen;
    for (uint32_t seed = 1; seed <= 400; ++seed) {
        s->random.Seed(seed);
        battle->a = Title2Side{};
        battle->b = Title2Side{};
        if (battle->SetUpTitle2Fight() < 0) continue;
        const char aKey = KeyOf(battle->a.fighter.unitRow), bKey = KeyOf(battle->b.fighter.unitRow);
        seen.insert({aKey, bKey});
        SCOPED_TRACE(::testing::Message() << "seed " << seed << " A " << aKey << " B " << bKey);
        EXPECT_EQ(battle->a.fighter.hitExplosion, HitBurstOfKey(aKey));
        EXPECT_EQ(battle->b.fighter.hitExplosion, HitBurstOfKey(bKey));
        if (HitBurstOfKey(aKey) == 17 && HitBurstOfKey(bKey) == 13 && airOnGround == 0) airOnGround = seed;
        if (HitBurstOfKey(aKey) == 13 && HitBurstOfKey(bKey) == 17 && groundOnAir == 0) groundOnAir = seed;
    }
    EXPECT_GE(seen.size(), 8u) << "the seeds drew too few pairings";
    ASSERT_NE(airOnGround, 0u);
    ASSERT_NE(groundOnAir, 0u);

    // On the screen: each side's landing shell bursts in its own sprite, not its target's.
    for (const uint32_t seed : {airOnGround, groundOnAir}) {
        s->random.Seed(seed);
        battle->a = Title2Side{};
        battle->b = Title2Side{};
        ASSERT_GE(battle->SetUpTitle2Fight(), 0);
        const int aBurst = HitBurstOfKey(KeyOf(battle->a.fighter.unitRow));
        const int bBurst = HitBurstOfKey(KeyOf(battle->b.fighter.unitRow));
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        EXPECT_EQ(FirstBurst(true), aBurst);
        EXPECT_EQ(FirstBurst(false), bBurst);
    }
}

}  // namespace
}  // namespace zv::saver
