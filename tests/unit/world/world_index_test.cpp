// The world's index against the full scan: on random scenes of spheres, capsules, cylinders,
// boxes, meshes and walking characters, every probe of the world list gives the same hits in
// the same order and leaves the probe the same, bit for bit, whether it asks the index's
// candidates or every object; and the cases that a careless index gets wrong, one by one: a
// sphere pushed into a collider it did not reach at first, objects found at the place they
// moved to, a collider changed by a new model, the matrix that the last mesh leaves.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "collision/collision_mesh.h"
#include "data/rand.h"
#include "world/world_test_util.h"

namespace {

using world_test::Info;
using world_test::ModelRecord;
using world_test::TriangleModel;
using world_test::WorldTest;

using Triangle = std::array<Vector3, 3>;

// A model document of these triangles (game axes), whose faces load as given: the file's y and z
// are swapped on loading and the winding turned round, so both are written the other way.
std::string MeshDocument(const std::vector<Triangle>& triangles) {
  // Triangles share no vertices: three positions are written per triangle, so n triangles give 3n
  // positions and as many index groups.
  model_test::Doc doc;
  std::string positions;
  std::string indices;
  int vertex = 0;
  for (const Triangle& t : triangles) {
    // Corners go out as 0, 2, 1, which turns the winding round; the loader turns it back.
    for (const Vector3& c : {t[0], t[2], t[1]}) {
      char text[96];
      // Nine significant digits are enough for a float to survive the trip through text unchanged,
      // so the loaded corners are exactly the ones computed here. The z goes second and the y
      // third, to undo the swap on loading.
      std::snprintf(text, sizeof text, "%.9g %.9g %.9g ", static_cast<double>(c.x), static_cast<double>(c.z),
                    static_cast<double>(c.y));
      positions += text;
      // The position index counts up across all triangles, while the normal and texture coordinate
      // indices stay at 0, so the corners share the first entry of both: "0 0 0 1 0 0 2 0 0 " for
      // the first triangle.
      indices += std::to_string(vertex++) + " 0 0 ";
    }
  }
  doc.positions = positions;
  doc.blocks = {model_test::Block({"VERTEX", "NORMAL", "TEXCOORD"}, indices)};
  return doc.Text();
}

// Rolling ground over [-16, 16] in x and z, faces up.
std::vector<Triangle> Ground() {
  // 16 cells of 2 units make the 32 units from -16 to 16, and at two triangles a cell the mesh has
  // 512.
  constexpr int kCells = 16;
  constexpr float kSize = 2.0f;
  // The slopes stay within 0.6 of y = 0. Neighbouring cells compute a shared corner from the same
  // x and z, so the ground has no cracks.
  auto height = [](float x, float z) { return 0.6f * std::sin(0.4f * x) * std::cos(0.3f * z); };
  std::vector<Triangle> triangles;
  for (int i = 0; i < kCells; ++i) {
    for (int j = 0; j < kCells; ++j) {
      const float x0 = -16.0f + kSize * static_cast<float>(i), x1 = x0 + kSize;
      const float z0 = -16.0f + kSize * static_cast<float>(j), z1 = z0 + kSize;
      const Vector3 a{x0, height(x0, z0), z0}, b{x1, height(x1, z0), z0};
      const Vector3 c{x1, height(x1, z1), z1}, d{x0, height(x0, z1), z1};
      // Both halves share the diagonal from a to c. With a at the cell's low corner, (c - a) x (b
      // - a) = (2, 0, 2) x (2, 0, 0) on flat ground, which is (0, 4, 0): the face looks up.
      // Swapping two corners would turn it down.
      triangles.push_back({a, c, b});
      triangles.push_back({a, d, c});
    }
  }
  return triangles;
}

// A four-sided pyramid on a square base, 1.2 wide and 1.5 tall.
std::vector<Triangle> Pyramid() {
  const Vector3 top{0, 1.5f, 0};
  const Vector3 base[4] = {{-0.6f, 0, -0.6f}, {0.6f, 0, -0.6f}, {0.6f, 0, 0.6f}, {-0.6f, 0, 0.6f}};
  std::vector<Triangle> triangles;
  // One side per base edge; the modulo joins the last corner back to the first, so i = 3 takes
  // corners 3 and 0.
  for (int i = 0; i < 4; ++i) triangles.push_back({base[i], top, base[(i + 1) % 4]});
  triangles.push_back({base[0], base[2], base[1]});
  triangles.push_back({base[0], base[3], base[2]});
  return triangles;
}

// Comparing bytes is stricter than == for zeros, since 0 and -0 differ here, and it lets a NaN
// equal a NaN of the same bits. The scenes hold an object at a NaN position, so a plain == could
// report a difference between identical results.
bool Same(float x, float y) { return std::memcmp(&x, &y, sizeof x) == 0; }
bool Same(const Vector3& a, const Vector3& b) { return Same(a.x, b.x) && Same(a.y, b.y) && Same(a.z, b.z); }

// Nine digits tell any two different finite floats apart, so a failure that hangs on the last bit
// still prints two different texts.
std::string Show(const Vector3& v) {
  char text[128];
  std::snprintf(text, sizeof text, "(%.9g, %.9g, %.9g)", static_cast<double>(v.x), static_cast<double>(v.y),
                static_cast<double>(v.z));
  return text;
}

// The cast down from the owner interface holds because the owners in these worlds are the objects
// the tests added. The ids come from AddAt as model name and serial number, so a failure message
// names the very object.
std::string Show(const std::vector<IColliderOwner*>& hits) {
  std::string text = "[";
  for (const IColliderOwner* hit : hits) text += static_cast<const IObject*>(hit)->GetUniqueId() + " ";
  return text + "]";
}

// Everything a probe can carry out of a walk, compared bit for bit.
testing::AssertionResult SameProbe(const CShapeInfo& indexed, const CShapeInfo& linear) {
  // Vectors of pointers compare by element and position, so the same objects hit in another order
  // count as a failure. This goes first because the hit list explains a mismatch best; a differing
  // position is often just its consequence.
  if (indexed.hitObjects != linear.hitObjects) {
    return testing::AssertionFailure() << "hits " << Show(indexed.hitObjects) << " against " << Show(linear.hitObjects);
  }
  // The sizes are compared first, which also keeps the loop from reading past the shorter list.
  auto sameList = [](const std::vector<Vector3>& a, const std::vector<Vector3>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (!Same(a[i], b[i])) return false;
    }
    return true;
  };
  if (!sameList(indexed.contactNormals, linear.contactNormals)) return testing::AssertionFailure() << "contact normals";
  if (!sameList(indexed.contactPoints, linear.contactPoints)) return testing::AssertionFailure() << "contact points";
  if (!Same(indexed.position, linear.position)) {
    return testing::AssertionFailure() << "position " << Show(indexed.position) << " against " << Show(linear.position);
  }
  if (!Same(indexed.axis, linear.axis)) {
    return testing::AssertionFailure() << "axis " << Show(indexed.axis) << " against " << Show(linear.axis);
  }
  if (!Same(indexed.hitNormal, linear.hitNormal)) return testing::AssertionFailure() << "hit normal";
  if (!Same(indexed.radius, linear.radius) || indexed.hit != linear.hit) return testing::AssertionFailure() << "hit flag";
  // The whole 4x4 array is compared by its bytes, as the floats are above. A walk leaves a matrix
  // in the probe even where nothing was hit, so a skipped object can show up here and nowhere
  // else.
  if (std::memcmp(indexed.matrix.m, linear.matrix.m, sizeof indexed.matrix.m) != 0) {
    return testing::AssertionFailure() << "matrix";
  }
  if (indexed.source != linear.source) return testing::AssertionFailure() << "source";
  return testing::AssertionSuccess();
}

// Fixture with one model for each collider kind the index must handle, plus a camera for picking.
// Scenes add objects through AddAt, and the tests ask the same question under both searches and
// compare the answers.
class WorldIndexTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // Models whose collider is given by numbers in their settings share this one triangle; crate,
    // rock, ground and giant get real geometry of their own.
    const std::string tri = TriangleModel(0);
    LoadModels({
        {"ball", "ball.dae", tri, "collision_shape=sphere\nradius=0.5\npos=0,0.5,0\n"},
        {"boulder", "boulder.dae", tri, "collision_shape=sphere\nradius=1.5\npos=0.3,1,-0.2\n"},
        {"pillar", "pillar.dae", tri, "collision_shape=cylinder\nradius=0.6\npos=0,0,0\npos2=0,3,0\n"},
        {"post", "post.dae", tri, "collision_shape=capsule\nradius=0.5\npos=0,0.5,0\npos2=0,1.5,0\n"},
        {"crate", "crate.dae", MeshDocument(Pyramid()), "collision_shape=box\n"},
        {"rock", "rock.dae", MeshDocument(Pyramid()), "collision_shape=mesh\n"},
        {"ground", "ground.dae", MeshDocument(Ground()), "collision_shape=mesh\n"},
        {"ghost", "ghost.dae", tri, "collision_shape=sphere\nradius=0.8\nchara_collision=false\n"},
        {"glass", "glass.dae", tri, "collision_shape=cylinder\nradius=0.7\npos2=0,2,0\ncamera_collision=false\n"},
        {"nothing", "nothing.dae", tri, "collision_shape=empty\n"},
        {"walker", "walker.dae", tri,
         "collision_shape=sphere\nradius=0.4\npos=0,0.4,0\nheight=1.6\nregist_class_id=npc\n"},
        {"runner", "runner.dae", tri,
         "collision_shape=capsule\nradius=0.35\npos=0,0.35,0\npos2=0,1.3,0\nheight=1.6\nregist_class_id=npc\n"},
        {"giant", "giant.dae", MeshDocument(Pyramid()),
         "collision_shape=box\nradius=0.9\nheight=3\ndefault_angle_y=30\nregist_class_id=npc\n"},
        {"hero", "hero.dae", tri, "collision_shape=capsule\nradius=0.4\npos=0,0.4,0\npos2=0,1.4,0\nregist_class_id=player\n"},
    }, &meshes_);
    shell_.device = &device_;
    // The camera stands above and behind the origin and looks at it with a 45 degree field of view
    // (0.7853982 radians). The 640 by 480 aspect matches the range from which the property test
    // draws its pixels, so picks fall inside this view.
    device_.SetTransform(TransformType::View, MatrixLookAtLH({0, 18, -30}, {0, 0, 0}, {0, 1, 0}));
    device_.SetTransform(TransformType::Projection, MatrixPerspectiveFovLH(0.7853982f, 640.0f / 480.0f, 0.5f, 1000.0f));
  }

  CCollisionMeshFactory meshes_;

 public:
  // Public because RandomScene, which is not derived from the fixture, adds its objects through
  // it. The serial number makes ids unique even for equal models: "ball0", then "ball1".
  IObject* AddAt(const char* kind, const std::string& model, const Vector3& at) {
    return Add(kind, Info(model, model + std::to_string(serial_++), at));
  }

 private:
  // Never reset, not even when the world is cleared, so an id is not used twice within a test.
  int serial_ = 0;
};

// ---- the property: random scenes, random moves, random probes ----

class RandomScene {
 public:
  // The seed fixes the generator's sequence, so a failing scene and probe number can be run again.
  // An extra draw anywhere shifts all that follow and gives a different scene.
  RandomScene(WorldIndexTest& test, CWorld& world, std::uint32_t seed) : test_(test), world_(world), random_(seed) {}

  float U(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random_); }
  // Gives 0 to n - 1; n must be above zero, since the remainder by zero is undefined. The slight
  // bias of the remainder does not matter for such small n.
  int N(int n) { return static_cast<int>(random_() % static_cast<std::uint32_t>(n)); }
  // Inside braces the draws happen from left to right, so x, y and z take them in a fixed order.
  Vector3 Somewhere(float spread) { return {U(-spread, spread), U(-1.0f, 3.0f), U(-spread, spread)}; }

  void AddProp(float spread) {
    // The 9 below must match the length of this list: a larger number would read past its end, a
    // smaller one would leave models out.
    static const char* const kProps[] = {"ball", "boulder", "pillar", "post", "crate", "rock", "ghost", "glass", "nothing"};
    IObject* prop = test_.AddAt("static", kProps[N(9)], Somewhere(spread));
    prop->Yaw(U(0, 360));
    // Three of the six outcomes change the shape: an even scale, a stretch along y alone, or a
    // tilt. The other half of the props stay upright at their own size.
    switch (N(6)) {
      case 0: prop->SetScale(U(0.4f, 2.5f)); break;
      case 1: prop->MultiplyScale(1.0f, U(1.5f, 3.0f), 1.0f); break;
      case 2: prop->Pitch(U(-40, 40)); break;
      default: break;
    }
  }

  void AddCharacter(float spread) {
    // The walker stands twice in the list, so it makes up about half of the characters, the other
    // two about a quarter each.
    static const char* const kCharacters[] = {"walker", "walker", "runner", "giant"};
    characters_.push_back(test_.AddAt("npc", kCharacters[N(4)], Somewhere(spread)));
  }

  void Build(int props, int characters, float spread) {
    spread_ = spread;
    // The ground takes a random place in the list, from before the first prop (0) to after the
    // last (props). The place matters because a probe is pushed by colliders in list order, so the
    // big mesh should come early in some scenes and late in others.
    const int groundAt = N(props + 1);
    for (int i = 0; i < props; ++i) {
      if (i == groundAt) test_.AddAt("static", "ground", {0, 0, 0});
      AddProp(spread);
    }
    // The loop stops at props - 1, so the place after the last prop needs its own check; without
    // it some seeds would have no ground.
    if (groundAt == props) test_.AddAt("static", "ground", {0, 0, 0});
    for (int i = 0; i < characters; ++i) AddCharacter(spread);
    hero_ = test_.AddAt("player", "hero", Somewhere(spread));
    // The hero joins the other characters, so it is moved and serves as a probe's source just as
    // they do.
    characters_.push_back(hero_);
    // Matrices the index cannot trust: stretched 100 to 1, and not finite.
    test_.AddAt("static", "rock", Somewhere(spread))->MultiplyScale(1.0f, 100.0f, 1.0f);
    // The x is NaN, so any bounds worked out from it compare false with everything; the index must
    // still treat the crate as the full scan does.
    test_.AddAt("static", "crate", {std::numeric_limits<float>::quiet_NaN(), 0, 0});
  }

  // Characters walk, turn, jump and fall between probes, as they do within one frame.
  void MoveSome() {
    // One to four moves, and the same character may be drawn more than once. Because they happen
    // between two probes with no world update, the index has to notice a move by itself.
    const int moves = 1 + N(4);
    for (int i = 0; i < moves; ++i) {
      IObject* c = characters_[static_cast<std::size_t>(N(static_cast<int>(characters_.size())))];
      // Outcomes 3 and 4 both land in the default, so small steps in all directions are twice as
      // likely as a jump to a new place, a turn or a walk ahead.
      switch (N(5)) {
        case 0: c->SetPosition(U(-spread_, spread_), U(-0.5f, 2.0f), U(-spread_, spread_)); break;
        case 1: c->Yaw(U(-30, 30)); break;
        case 2: c->MoveForward(U(0.1f, 1.5f)); break;
        default: c->Move(U(-0.4f, 0.4f), U(-0.3f, 0.3f), U(-0.4f, 0.4f)); break;
      }
    }
  }

  // Now and then the list changes: a prop leaves, one arrives, one takes another model.
  void ChangeList() {
    // Three outcomes in forty change the list, about one probe in thirteen, so the index is mostly
    // asked about a list it already knows.
    switch (N(40)) {
      case 0: AddProp(spread_); break;
      case 1: {
        const auto& objects = world_.Objects();
        IObject* victim = objects[static_cast<std::size_t>(N(static_cast<int>(objects.size())))].get();
        // Characters must stay, because characters_ keeps plain pointers to them that would dangle
        // once the world drops the object. A draw that lands on one simply changes nothing this
        // time.
        if (victim->IsMotionObject()) break;
        victim->Kill();
        // The killed object leaves the list in this update, so victim must not be used after it.
        // The update also runs a frame for the characters, which moves them further.
        world_.UpdateObjects();
        break;
      }
      case 2: {
        static const char* const kModels[] = {"ball", "pillar", "crate", "rock", "nothing"};
        const auto& objects = world_.Objects();
        IObject* object = objects[static_cast<std::size_t>(N(static_cast<int>(objects.size())))].get();
        // The model changes in place: the object keeps its position and its place in the list
        // while its collider becomes another kind, or none with "nothing".
        if (!object->IsMotionObject()) object->SetModel(kModels[N(5)]);
        break;
      }
      default: break;
    }
  }

  // A probe as the game makes them: bodies of characters, attack spheres, shadow and camera rays,
  // and free ones of every size.
  CShapeInfo Probe(ProbeKind kind) {
    CShapeInfo probe;
    // One probe in three has no source. The others start close to their source character, so the
    // source's own collider is among the nearest.
    IObject* source = N(3) == 0 ? nullptr : characters_[static_cast<std::size_t>(N(static_cast<int>(characters_.size())))];
    probe.source = source;
    const Vector3 near = source != nullptr ? source->GetPosition() + Vector3{U(-1, 1), U(0, 1.5f), U(-1, 1)} : Somewhere(spread_);
    probe.position = near;
    // One probe in ten is large, 1.5 to 4 units in radius, to overlap many colliders at once.
    probe.radius = N(10) == 0 ? U(1.5f, 4.0f) : U(0.1f, 1.0f);
    switch (kind) {
      case ProbeKind::Sphere: break;
      case ProbeKind::Capsule: probe.axis = {U(-0.5f, 0.5f), U(0.5f, 1.5f), U(-0.5f, 0.5f)}; break;
      case ProbeKind::Segment: {
        // One ray in eight is 9999 long and runs far beyond the scene, which spans some tens of
        // units.
        const float length = N(8) == 0 ? 9999.0f : U(0.2f, 40.0f);
        Vector3 direction{U(-1, 1), U(-1, 0.3f), U(-1, 1)};
        if (N(3) == 0) direction = {0, -1, 0};  // a shadow ray
        // Scaling the unit direction makes the axis exactly as long as drawn; the axis of a
        // segment is its full way from start to end, not just a direction.
        probe.axis = Vec3Normalize(direction) * length;
        break;
      }
    }
    return probe;
  }

  IObject* Hero() const { return hero_; }

 private:
  WorldIndexTest& test_;
  CWorld& world_;
  std::mt19937 random_;
  // The world owns the objects; these pointers hold only while ChangeList spares characters and
  // nobody clears the world.
  std::vector<IObject*> characters_;
  IObject* hero_ = nullptr;
  float spread_ = 10.0f;
};

// Counts what the random probes met, taken from the full scan's results. Two searches that both
// find nothing also agree, so without these counts the comparison could pass while testing
// nothing.
struct Coverage {
  int probes = 0;
  int hits = 0;
  int severalHits = 0;
  int meshContacts = 0;
  int cutSegments = 0;
  int picks = 0;
};

TEST_F(WorldIndexTest, EveryProbeGivesTheFullScansResultBitForBit) {
  struct Scene {
    std::uint32_t seed;
    int props, characters;
    float spread;
    int probes;
  } scenes[] = {
      {1, 10, 6, 6.0f, 1500},     // few boxes: checked one by one
      {2, 150, 60, 14.0f, 4000},  // a grid
      {3, 500, 150, 9.0f, 4000},  // crowded: probes pushed from collider to collider
  };
  Coverage coverage;
  for (const Scene& scene : scenes) {
    // The last scene's objects go before the next is built; the RandomScene that pointed to them
    // has already ended with its loop pass.
    world_.ClearObjects();
    RandomScene random(*this, world_, scene.seed);
    random.Build(scene.props, scene.characters, scene.spread);
    for (int i = 0; i < scene.probes; ++i) {
      random.MoveSome();
      random.ChangeList();
      // Six equal chances: 0 a sphere, 1 a capsule, 2 any segment hit, 3 a camera hit, and 4 and 5
      // both a pick.
      const int question = random.N(6);
      const ProbeKind kind = question == 0 ? ProbeKind::Sphere
                             : question == 1 ? ProbeKind::Capsule
                                             : ProbeKind::Segment;
      const CShapeInfo start = random.Probe(kind);
      // The walk writes into the probe, pushing it and collecting hits, so each search needs its
      // own copy of the same start. For a pick neither copy is used, and they compare equal.
      CShapeInfo indexed = start;
      CShapeInfo linear = start;
      bool answers[2] = {false, false};
      IObject* picked[2] = {nullptr, nullptr};
      Vector3 pickedAt[2];
      // The pixel is drawn once, before the passes, so both searches pick through the same point.
      const int x = random.N(640), y = random.N(480);
      // Nothing moves or draws a random number inside this loop, so the search mode is all that
      // differs between the two passes.
      for (int pass = 0; pass < 2; ++pass) {
        world_.SetSearch(pass == 0 ? WorldSearch::Indexed : WorldSearch::Linear);
        CShapeInfo& probe = pass == 0 ? indexed : linear;
        switch (question) {
          case 0: world_.CollectSphereHits(probe); break;
          case 1: world_.CollectCapsuleHits(probe); break;
          case 2: answers[pass] = world_.AnySegmentHit(probe); break;
          case 3: answers[pass] = world_.AnyCameraHit(probe); break;
          default: picked[pass] = world_.PickObject(x, y, &pickedAt[pass]); break;
        }
      }
      // Moves and list changes of the next round, with the world update among them, run with the
      // index in use again.
      world_.SetSearch(WorldSearch::Indexed);
      const std::string where = "scene " + std::to_string(scene.seed) + " probe " + std::to_string(i) + " question " +
                                std::to_string(question);
      // An assertion that stops at the first mismatch: later probes would depend on the same
      // broken state and only add noise. The text names scene, probe and question.
      ASSERT_TRUE(SameProbe(indexed, linear)) << where;
      ASSERT_EQ(answers[0], answers[1]) << where;
      ASSERT_EQ(picked[0], picked[1]) << where;
      ASSERT_TRUE(Same(pickedAt[0], pickedAt[1])) << where;
      ++coverage.probes;
      if (!linear.hitObjects.empty() || answers[1] || picked[1] != nullptr) ++coverage.hits;
      if (linear.hitObjects.size() >= 2) ++coverage.severalHits;
      if (!linear.contactNormals.empty()) ++coverage.meshContacts;
      // The answers are set by questions 2 and 3 alone, so this counts rays that hit something and
      // leaves picks to their own counter.
      if (answers[1]) ++coverage.cutSegments;
      if (picked[1] != nullptr) ++coverage.picks;
    }
  }
  // The scenes must exercise what they claim to: chains of pushes, mesh contacts, cut rays.
  EXPECT_GT(coverage.hits, coverage.probes / 4);
  EXPECT_GT(coverage.severalHits, 100);
  EXPECT_GT(coverage.meshContacts, 100);
  EXPECT_GT(coverage.cutSegments, 500);
  EXPECT_GT(coverage.picks, 100);
  // This looks at the last scene, whose objects are still in the world.
  EXPECT_TRUE(world_.Index().HasGrid());
}

// The frames of a world whose characters walk, fall, collide and cast shadows (every probe from
// inside UpdateObjects, each character moved before the next one asks) end the same.
TEST_F(WorldIndexTest, WalkingFramesEndTheSameUnderBothSearches) {
  // Holds copies of the final state, not pointers, because each run's world is gone when the run
  // returns.
  struct Run {
    std::vector<Matrix> matrices;
    std::vector<Vector3> velocities, shadows;
    std::vector<bool> onGround;
  };
  // Builds a fresh world and plays 90 frames under one search. The generator starts from the same
  // seed in both calls, so the two worlds begin identical and draw the same turns.
  auto run = [&](WorldSearch search) {
    CWorld world(shell_);
    world.SetSearch(search);
    std::mt19937 random(9);
    auto u = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
    static const char* const kModels[] = {"walker", "runner", "ball", "post", "pillar", "crate", "rock", "walker"};
    std::vector<MotionObject*> walkers;
    ObjectInitInfo ground = Info("ground", "ground");
    world.AddObject(ObjectFactory::Create(world, ground, "static"));
    for (int i = 0; i < 240; ++i) {
      const std::string model = kModels[i % 8];
      // Three of the eight model slots are characters, so 240 objects give 90 walkers among 150
      // props.
      const bool character = model == "walker" || model == "runner";
      ObjectInitInfo info = Info(model, model + std::to_string(i), {u(-9, 9), character ? u(0.5f, 2.0f) : 0.0f, u(-9, 9)});
      std::unique_ptr<IObject> object = ObjectFactory::Create(world, info, character ? "npc" : "static");
      // The pointer is taken before the object is moved into the world; moving a unique_ptr leaves
      // the object at its address, so the pointer stays good. The cast relies on "npc" making a
      // MotionObject.
      if (character) walkers.push_back(static_cast<MotionObject*>(object.get()));
      world.AddObject(std::move(object));
    }
    // The game's random numbers are global state, so they are seeded again here; otherwise the
    // second run would go on where the first stopped.
    SeedRand(5);
    for (int frame = 0; frame < 90; ++frame) {
      for (MotionObject* w : walkers) {
        // Walkers turn in frames 0, 20, 40, 60 and 80 and are pushed ahead along their front in
        // all 90. A single differing probe would change a position and then spread through later
        // frames, so comparing the end is enough.
        if (frame % 20 == 0) w->Yaw(u(-90, 90));
        const Vector3 f = w->GetFront();
        w->GetDynamics().AddVelocity(0.05f * f.x, 0.0f, 0.05f * f.z);
      }
      world.UpdateObjects();
    }
    Run result;
    for (const auto& object : world.Objects()) result.matrices.push_back(object->GetWorldMatrix());
    for (MotionObject* w : walkers) {
      result.velocities.push_back(w->GetDynamics().GetVelocity());
      result.shadows.push_back(w->GetRoundShadowInfo().groundPosition);
      result.onGround.push_back(w->IsOnGround());
    }
    return result;
  };
  const Run indexed = run(WorldSearch::Indexed);
  const Run linear = run(WorldSearch::Linear);
  // Checked before the loop, which indexes both lists by the size of the first.
  ASSERT_EQ(indexed.matrices.size(), linear.matrices.size());
  for (std::size_t i = 0; i < indexed.matrices.size(); ++i) {
    ASSERT_EQ(std::memcmp(indexed.matrices[i].m, linear.matrices[i].m, sizeof(Matrix::m)), 0) << "object " << i;
  }
  int standing = 0;
  for (std::size_t i = 0; i < indexed.velocities.size(); ++i) {
    ASSERT_TRUE(Same(indexed.velocities[i], linear.velocities[i])) << "walker " << i;
    ASSERT_TRUE(Same(indexed.shadows[i], linear.shadows[i])) << "walker " << i;
    ASSERT_EQ(indexed.onGround[i], linear.onGround[i]) << "walker " << i;
    standing += linear.onGround[i] ? 1 : 0;
  }
  // They did land and walk into each other.
  EXPECT_GT(standing, static_cast<int>(indexed.velocities.size()) / 2);
}

// ---- the cases one by one ----

// Both searches, one after the other, from the same probe.
struct Both {
  CShapeInfo indexed, linear;
};

// Asks one question under both searches, the index first, each with its own copy of the probe. The
// question must leave the world as it is, or the second search would answer for another scene. The
// indexed search is set again at the end for whatever the test does next.
template <class Ask>
Both AskBoth(CWorld& world, const CShapeInfo& probe, Ask ask) {
  Both both{probe, probe};
  world.SetSearch(WorldSearch::Indexed);
  ask(both.indexed);
  world.SetSearch(WorldSearch::Linear);
  ask(both.linear);
  world.SetSearch(WorldSearch::Indexed);
  return both;
}

TEST_F(WorldIndexTest, ASpherePushedIntoAColliderItDidNotReachAtFirstIsPushedAgain) {
  // Enough balls for a grid, far away; then a row of balls, each pushing the probe into the
  // next, listed from the one the probe touches first.
  for (int i = 0; i < 60; ++i) AddAt("static", "ball", {100.0f + static_cast<float>(i), 0, 100});
  std::vector<IObject*> row;
  // Balls of radius 0.5 touch the probe below 1.0 between centres. From x = 0.1 the ball at 1.9 is
  // out of reach. A push to contact out of the ball at 0 ends at 1.0, that at 0.95 then pushes to
  // 1.95, which reaches the ball at 1.9, and so on. Candidates gathered once around the start
  // would miss the far end.
  for (int i = 0; i < 6; ++i) row.push_back(AddAt("static", "ball", {0.95f * static_cast<float>(i), 0, 0}));
  CShapeInfo probe;
  probe.position = {0.1f, 0.5f, 0};  // inside the first ball only
  probe.radius = 0.5f;
  const Both both = AskBoth(world_, probe, [&](CShapeInfo& p) { world_.CollectSphereHits(p); });
  // Confirms that the index answered from its grid; with few objects it would check boxes one by
  // one and this case would prove less.
  EXPECT_TRUE(world_.Index().HasGrid());
  EXPECT_TRUE(SameProbe(both.indexed, both.linear));
  // Each push leaves the sphere touching the next ball: the whole row answers.
  ASSERT_EQ(both.linear.hitObjects.size(), row.size());
  for (std::size_t i = 0; i < row.size(); ++i) EXPECT_EQ(both.indexed.hitObjects[i], row[i]);
}

TEST_F(WorldIndexTest, AMovedObjectIsFoundWhereItWentByEveryKindOfMove) {
  struct Case {
    const char* name;
    // The lambdas capture nothing, so they convert to plain function pointers. Each must bring an
    // object from the origin to about x = 20, where the probe waits.
    void (*move)(IObject&);
  } cases[] = {
      {"SetPosition", [](IObject& o) { o.SetPosition(20, 0, 0); }},
      {"Move", [](IObject& o) { o.Move(20, 0, 0); }},
      {"Translate", [](IObject& o) { o.Translate(20, 0, 0); }},
      {"MoveRight", [](IObject& o) { o.MoveRight(20); }},
      {"MoveForward", [](IObject& o) { o.Yaw(90); o.MoveForward(-20); }},
      {"SetWorldMatrix", [](IObject& o) { o.SetWorldMatrix(MatrixTranslation(20, 0, 0)); }},
      {"Rotate about a far axis", [](IObject& o) { o.Move(20, 0, 0); o.ClearRotation(); }},
      {"SetScale", [](IObject& o) { o.SetPosition(20, 0, 0); o.SetScale(3); }},
  };
  for (const Case& c : cases) {
    world_.ClearObjects();
    for (int i = 0; i < 40; ++i) AddAt("static", "ball", {-50.0f, 0, static_cast<float>(i)});
    IObject* walker = AddAt("npc", "walker", {0, 0, 0});
    IObject* rock = AddAt("static", "rock", {0, 0, 0});
    CShapeInfo probe;
    // This is the centre of the walker's sphere once it stands at x = 20, well away from the balls
    // at x = -50.
    probe.position = {20, 0.4f, 0};
    probe.radius = 0.3f;
    // Asked once where they were, so that their entries hold the old place.
    (void)AskBoth(world_, probe, [&](CShapeInfo& p) { world_.CollectSphereHits(p); });
    c.move(*walker);
    // A character and a static prop are moved alike, since an index might watch only the kind it
    // expects to move.
    c.move(*rock);
    const Both both = AskBoth(world_, probe, [&](CShapeInfo& p) { world_.CollectSphereHits(p); });
    EXPECT_TRUE(SameProbe(both.indexed, both.linear)) << c.name;
    // Guards against both searches agreeing because the move went elsewhere and there was nothing
    // to find.
    EXPECT_FALSE(both.linear.hitObjects.empty()) << c.name;
  }
}

TEST_F(WorldIndexTest, ANewModelGivesTheObjectItsNewColliderAtOnce) {
  for (int i = 0; i < 40; ++i) AddAt("static", "ball", {-50.0f, 0, static_cast<float>(i)});
  IObject* object = AddAt("static", "nothing", {0, 0, 0});
  CShapeInfo probe;
  probe.position = {0, 1.5f, 0};
  probe.radius = 0.5f;
  // Asked before the change, so the index has already dealt with this object while it had no
  // collider.
  Both both = AskBoth(world_, probe, [&](CShapeInfo& p) { world_.CollectSphereHits(p); });
  EXPECT_TRUE(both.indexed.hitObjects.empty());
  object->SetModel("pillar");
  both = AskBoth(world_, probe, [&](CShapeInfo& p) { world_.CollectSphereHits(p); });
  EXPECT_TRUE(SameProbe(both.indexed, both.linear));
  // The probe sits on the pillar's axis at half its height of 3, so the new cylinder must answer,
  // and it alone: the balls are 50 units away.
  ASSERT_EQ(both.indexed.hitObjects.size(), 1u);
}

TEST_F(WorldIndexTest, TheProbeKeepsTheMatrixOfTheLastMeshInTheListThoughItIsFarAway) {
  IObject* near = AddAt("static", "rock", {0, 0, 0});
  // Added after the rock, so a walk in list order reaches it last of the two. It is 80 units off,
  // where no probe here comes near it, and an index that just drops it would leave the rock's
  // matrix in the probe.
  IObject* far = AddAt("static", "crate", {0, 0, 80});
  far->Yaw(30);
  for (int i = 0; i < 40; ++i) AddAt("static", "ball", {-50.0f, 0, static_cast<float>(i)});
  struct Case {
    const char* name;
    ProbeKind kind;
    const IObject* matrixOf;  // the crate writes it for bodies, not for rays
  } cases[] = {{"sphere", ProbeKind::Sphere, far}, {"capsule", ProbeKind::Capsule, far}, {"ray", ProbeKind::Segment, near}};
  for (const Case& c : cases) {
    CShapeInfo probe;
    probe.position = {0, 0.5f, 0};
    probe.radius = 0.4f;
    // The ray runs 3 units down from y = 0.5, through the rock's base; the capsule's axis reaches
    // 1 unit up.
    probe.axis = c.kind == ProbeKind::Segment ? Vector3{0, -3, 0} : Vector3{0, 1, 0};
    const Both both = AskBoth(world_, probe, [&](CShapeInfo& p) {
      if (c.kind == ProbeKind::Sphere) world_.CollectSphereHits(p);
      if (c.kind == ProbeKind::Capsule) world_.CollectCapsuleHits(p);
      if (c.kind == ProbeKind::Segment) world_.AnySegmentHit(p);
    });
    EXPECT_TRUE(SameProbe(both.indexed, both.linear)) << c.name;
    // Agreement alone would also hold if neither search wrote a matrix, so the expected owner is
    // checked too.
    EXPECT_TRUE(both.indexed.matrix == c.matrixOf->GetWorldMatrix()) << c.name;
  }
}

TEST_F(WorldIndexTest, ObjectsThatLeaveTakeTheirEntriesWith) {
  for (int i = 0; i < 40; ++i) AddAt("static", "ball", {static_cast<float>(i), 0, 0});
  // No probe has been asked yet, so the entries are there as soon as the objects are added.
  EXPECT_EQ(world_.Index().Size(), 40u);
  // The list keeps the order of adding, so entry 3 is the ball at x = 3, right where the probe
  // will stand.
  world_.Objects()[3]->Kill();
  world_.UpdateObjects();
  EXPECT_EQ(world_.Index().Size(), 39u);
  CShapeInfo probe;
  probe.position = {3, 0.5f, 0};
  probe.radius = 0.9f;
  const Both both = AskBoth(world_, probe, [&](CShapeInfo& p) { world_.CollectSphereHits(p); });
  EXPECT_TRUE(SameProbe(both.indexed, both.linear));
  // The probe reaches 0.9 + 0.5 = 1.4 between centres, so from x = 3 it meets the balls at 2 and
  // 4. Pushed to contact it goes to 3.4 and then back to 2.6, and the ball at 5 stays out of
  // reach; the removed ball would have made a third hit.
  EXPECT_EQ(both.indexed.hitObjects.size(), 2u);
  world_.ClearObjects();
  EXPECT_EQ(world_.Index().Size(), 0u);
}

}  // namespace
