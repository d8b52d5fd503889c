/*
 * Covers the guide of optimization steps, each with a list of items to tick off, and the flat list
 * in which a project keeps their state. SaveToCheckList flattens the steps into that list, the
 * project writes it to a stream, and LoadFromCheckList puts the state back into a guide built
 * anew. Items are matched by their check type, not by position, so the tests also cover types that
 * occur twice or are absent from the guide.
 */
#include "core/ztClasses.h"
#include "core/ztProjectTasks.h"
#include "generalutils/StoredProperties.h"

#include <QBuffer>
#include <QMetaEnum>

#include <gtest/gtest.h>

namespace {

// Adds one step whose items have the given types and done states, in the given order.
TSEOComponent *addComponent(TSEOComponents &components, std::initializer_list<std::pair<TSEOCheckType, bool>> items)
{
    TSEOComponent *c = components.Add();
    for (auto [type, done] : items) {
        TSEOCheckListItem *item = c->SEOCheckList()->Add();
        item->CheckType = type;
        item->IsDone = done;
    }
    return c;
}

} // namespace

TEST(SEOCheckList, DeclaredDefaultsMatchTheConstructor)
{
    TSEOCheckListItem item;
    EXPECT_TRUE(vx::stored::defaultMismatches(&item).isEmpty());
}

TEST(SEOCheckList, ReadyPercent)
{
    TSEOComponents components;
    EXPECT_EQ(components.GetReadyPercent(), 0);
    // One of four items is done, which makes 25 percent.
    TSEOComponent *quarter = addComponent(components, {{seoContent, true}, {seoDomain, false},
                                                       {seoDesign, false}, {seoKeywords1, false}});
    EXPECT_DOUBLE_EQ(quarter->GetReadyPercent(), 25);
    EXPECT_EQ(components.Add()->GetReadyPercent(), 0); // a step without items

    // Each step counts once, whatever its number of items.
    TSEOComponents two;
    addComponent(two, {{seoContent, true}});
    addComponent(two, {{seoDomain, false}, {seoDesign, false}, {seoKeywords1, false}});
    // The steps stand at 100 and 0, so their mean is 50, although only one of the four items is
    // done.
    EXPECT_DOUBLE_EQ(two.GetReadyPercent(), 50);
}

TEST(SEOCheckList, SaveAndRestoreTheDoneState)
{
    const QMetaEnum types = QMetaEnum::fromType<TSEOCheckType>();
    // The names are what a stored project refers to, so the number of members and both ends of the
    // enum are pinned here.
    ASSERT_EQ(types.keyCount(), 90);
    EXPECT_STREQ(types.valueToKey(0), "seoContent");
    EXPECT_STREQ(types.valueToKey(89), "seoEnd7");

    TSEOComponents guide;
    for (int c = 0; c < 5; ++c) {
        TSEOComponent *step = guide.Add();
        for (int i = 0; i < 15; ++i) {
            TSEOCheckListItem *item = step->SEOCheckList()->Add();
            // Five steps of 15 items use the types 0 to 74 once each, so position and type agree
            // in the saved list.
            item->CheckType = TSEOCheckType(c * 15 + i);
            item->IsDone = i % 3 == 0;
            item->DoneTime = item->IsDone ? 45000 + i : 0;
            item->DisplayName = QStringLiteral("text");
        }
    }
    TSEOCheckList list;
    list.Add()->CheckType = seoEnd7; // replaced
    guide.SaveToCheckList(&list);
    ASSERT_EQ(list.Count(), 75);
    for (int i = 0; i < 75; ++i)
        EXPECT_EQ(list.Items(i)->CheckType, TSEOCheckType(i));
    // Entry 15 is the first item of the second step (c = 1, i = 0), hence done with the time 45000
    // + 0. The display text is left behind.
    EXPECT_TRUE(list.Items(15)->IsDone);
    EXPECT_EQ(list.Items(15)->DoneTime, 45000);
    EXPECT_TRUE(list.Items(15)->DisplayName.isEmpty());

    // The project stores the list by member name.
    TZTProject project;
    project.SEOCheckList()->Assign(&list);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    project.SaveToStream(buffer);
    EXPECT_TRUE(buffer.data().contains("seoCheck2f"));
    TZTProject back;
    // An open QBuffer cannot be opened again in another mode, and opening it anew also starts
    // reading at the beginning.
    buffer.close();
    buffer.open(QIODevice::ReadOnly);
    back.LoadFromStream(buffer);
    ASSERT_EQ(back.SEOCheckList()->Count(), 75);

    TSEOComponents fresh;
    for (int c = 0; c < 5; ++c) {
        TSEOComponent *step = fresh.Add();
        for (int i = 0; i < 15; ++i)
            step->SEOCheckList()->Add()->CheckType = TSEOCheckType(c * 15 + i);
    }
    fresh.LoadFromCheckList(back.SEOCheckList());
    for (int i = 0; i < 75; ++i) {
        const TSEOCheckListItem *item = fresh.FindCheckItemByType(TSEOCheckType(i));
        ASSERT_NE(item, nullptr);
        // Follows the rule used for filling, where i started again at 0 in each step.
        EXPECT_EQ(item->IsDone, (i % 15) % 3 == 0) << i;
    }
    EXPECT_EQ(fresh.FindCheckItemByType(seoEnd7), nullptr);
}

TEST(SEOCheckList, RestoreGoesToTheFirstItemOfAType)
{
    TSEOComponents guide;
    TSEOComponent *first = addComponent(guide, {{seoRank1, false}});
    TSEOComponent *second = addComponent(guide, {{seoRank1, false}});
    TSEOCheckList list;
    for (bool done : {true, false, true}) {
        TSEOCheckListItem *entry = list.Add();
        entry->CheckType = seoRank1;
        entry->IsDone = done;
        entry->DoneTime = done ? 45100 : 0;
    }
    // The three entries for one type all go to the first item of that type, and the last one
    // decides: it ends as done with 45200, not 45100. The second step's item stays untouched.
    list.Items(2)->DoneTime = 45200;
    list.Add()->CheckType = seoMelden5b; // a type this guide does not have
    guide.LoadFromCheckList(&list);
    EXPECT_EQ(guide.FindCheckItemByType(seoRank1), first->SEOCheckList()->Items(0));
    EXPECT_TRUE(first->SEOCheckList()->Items(0)->IsDone);
    EXPECT_EQ(first->SEOCheckList()->Items(0)->DoneTime, 45200);
    EXPECT_FALSE(second->SEOCheckList()->Items(0)->IsDone);
}
