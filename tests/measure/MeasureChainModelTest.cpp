/*
 * Random operations run in parallel on a CMeasureChain and on a simple std::list model, and after
 * each step the two are compared link by link. The model states the position rules: an inserted
 * object becomes current, a removal moves to the following object, and a failed seek lands on the
 * last one. The seed is constant, so a failing run can be repeated.
 */
#include "measure/MeasureChain.h"

#include <gtest/gtest.h>

#include <iterator>
#include <list>
#include <random>

namespace {

// The chain as a std::list of ids with a current position (end() when the
// chain is empty).
struct CHAINMODEL {
    std::list<uint32_t> ids;
    // Initialised from ids, so it must stay declared after it. A copied model would still point
    // into the first model's list.
    std::list<uint32_t>::iterator current = ids.end();

    void InsertAfterCurrent(uint32_t id)
    {
        // With ids 5, 6, 7 and 6 current, inserting 9 gives 5, 6, 9, 7 with 9 current.
        current = ids.insert(current == ids.end() ? ids.end() : std::next(current), id);
    }
    void RemoveCurrent()
    {
        if (current == ids.end())
            return;
        auto next = ids.erase(current);
        // Removing 6 from 5, 6, 7 makes 7 current; removing 7 then falls back to 5, the new last;
        // removing 5 leaves end().
        current = next != ids.end() ? next : ids.empty() ? ids.end() : std::prev(ids.end());
    }
    bool Seek(uint32_t id)
    {
        if (ids.empty())
            return false;
        for (auto it = ids.begin(); it != ids.end(); ++it)
            if (*it == id) {
                current = it;
                return true;
            }
        // A miss still moves the position, to the last id.
        current = std::prev(ids.end());
        return false;
    }
};

// An ASSERT here leaves only this function, so the caller has to ask for HasFatalFailure itself.
void ExpectSame(const CMeasureChain& chain, const CHAINMODEL& model)
{
    ASSERT_EQ(chain.m_Count, int32_t(model.ids.size()));
    const CMeasureBase* prev = nullptr;
    const CMeasureBase* object = chain.m_Head;
    for (const uint32_t id : model.ids) {
        ASSERT_NE(object, nullptr);
        ASSERT_EQ(object->m_Id, id);
        ASSERT_EQ(object->m_Prev, prev);
        prev = object;
        object = object->m_Next;
    }
    ASSERT_EQ(object, nullptr);
    // For an empty chain prev is still null, so this also demands a null tail.
    ASSERT_EQ(chain.m_Tail, prev);
    if (model.current == model.ids.end())
        ASSERT_EQ(chain.m_Current, nullptr);
    else
        ASSERT_EQ(chain.m_Current->m_Id, *model.current);
}

}  // namespace

TEST(MeasureChain, RandomRunsMatchAListModel)
{
    std::mt19937 random(4102);
    for (int run = 0; run < 40; ++run) {
        CMeasureChain chain;
        CHAINMODEL model;
        uint32_t nextId = 1000;
        for (int step = 0; step < 200; ++step) {
            switch (random() % 8) {
            case 0:
            case 1: {  // insert after the current object
                auto* object = new CMeasureBase;
                object->m_Id = nextId++;
                chain.InsertAfterCurrent(object);
                model.InsertAfterCurrent(object->m_Id);
                break;
            }
            case 2: {  // append with a new id
                auto* object = new CMeasureBase;
                chain.AddToList(object, nullptr);
                // AddToList appends wherever the current position is, so the model first moves to
                // its last id. The new id is known only after the call and is read from the
                // object.
                model.current = model.ids.empty() ? model.ids.end() : std::prev(model.ids.end());
                model.InsertAfterCurrent(object->m_Id);
                break;
            }
            case 3: {  // copy after the current object
                CMeasureBase value;
                value.m_Id = nextId++;
                chain.InsertCopy(value);
                model.InsertAfterCurrent(value.m_Id);
                break;
            }
            case 4:
                EXPECT_EQ(chain.RemoveCurrent(), model.ids.empty() ? 0 : 1);
                model.RemoveCurrent();
                break;
            case 5: {  // seek an id that may or may not be there
                const uint32_t id = model.ids.empty() || random() % 3 == 0
                                        ? 1
                                        : *std::next(model.ids.begin(), random() % model.ids.size());
                EXPECT_EQ(chain.SeekId(id), model.Seek(id) ? 1 : 0);
                break;
            }
            case 6: {
                // A non-empty chain is asked for an id it holds, so the miss is tried on an empty
                // chain alone.
                const uint32_t id = model.ids.empty() ? 7 : *std::next(model.ids.begin(), random() % model.ids.size());
                const bool found = model.Seek(id);
                EXPECT_EQ(chain.RemoveById(id), found ? 1 : 0);
                if (found)
                    model.RemoveCurrent();
                break;
            }
            default:
                if (random() % 10 == 0) {
                    chain.RemoveAll();
                    model.ids.clear();
                    // clear() invalidates an iterator to an element, so the position has to be set
                    // again.
                    model.current = model.ids.end();
                }
                break;
            }
            ExpectSame(chain, model);
            if (testing::Test::HasFatalFailure())
                return;
        }
    }
}
