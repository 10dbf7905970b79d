/*
 * Answers ray casts and reports trigger entries by testing the enabled colliders one by one. Each
 * collider turns its fields and its object's transform into a WorldShape, and the geometry works
 * on those shapes alone: intersect for rays, overlaps for pairs. Ray casts keep no state between
 * calls. poll compares the pairs that overlap now with those in m_contacts and calls the hooks for
 * the new ones; colliderDisabled takes pairs out of the same set, so a collider switched off and
 * on again inside a trigger enters anew.
 */
#include "engine/Physics.h"

#include "engine/Object.h"
#include "engine/World.h"

#include <algorithm>
#include <cmath>

namespace engine {

// collider must be set: a default-constructed hit holds null here.
Object& RaycastHit::object() const { return collider->gameObject(); }

// The collider's centre is a local offset, so it goes through the transform; a collider placed
// away from its object's pivot is still aimed at in its middle.
glm::vec3 aimPoint(const Object& object) {
    if (auto* collider = object.getComponent<Collider>())
        return object.transform().transformPoint(collider->center);
    return object.transform().position();
}

// ---------------------------------------------------------------------------------------
// Geometry

namespace {

// Compared with squared lengths as well as plain ones: against a squared length it stands for
// about 0.0003 units.
constexpr float epsilon = 1e-7f;

// Projects p onto the line through a and b and clamps the result to the segment. With a = (0,0,0),
// b = (4,0,0) and p = (6,1,0), t is 24 / 16 = 1.5, clamped to 1, which gives b.
glm::vec3 closestOnSegment(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b) {
    glm::vec3 ab = b - a;
    float len2 = glm::dot(ab, ab);
    // A sphere's two ends coincide, and dividing by its zero length would give NaN.
    if (len2 < epsilon) return a;
    float t = std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
    return a + ab * t;
}

// Squared distance between segments p1q1 and p2q2 (closest points of two segments).
float segmentSegmentDistance2(const glm::vec3& p1, const glm::vec3& q1, const glm::vec3& p2,
                              const glm::vec3& q2) {
    // Finds the parameters s and t of the closest points, both within 0..1. The branches for a or
    // e near zero treat that segment as a point, which is how spheres arrive here.
    glm::vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
    float s = 0, t = 0;
    if (a <= epsilon && e <= epsilon) return glm::dot(r, r);
    if (a <= epsilon) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        float c = glm::dot(d1, r);
        if (e <= epsilon) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            float b = glm::dot(d1, d2);
            float denom = a * e - b * b;
            // Parallel segments make denom zero. Many points are then equally close, so s starts
            // at 0 and t follows from it.
            s = denom > epsilon ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            // The best t lies beyond an end of the second segment: pin it to that end and find s
            // again for that point, since the old s belonged to the unclamped t.
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    glm::vec3 c1 = p1 + d1 * s, c2 = p2 + d2 * t;
    return glm::dot(c1 - c2, c1 - c2);
}

// In the box's own frame its sides are axis-aligned, so clamping each coordinate gives the nearest
// point of the box. A point inside is its own nearest point and gives 0.
float pointBoxDistance(const glm::vec3& p, const WorldShape& box) {
    glm::vec3 q = glm::inverse(box.rotation) * (p - box.center);
    glm::vec3 clamped = glm::clamp(q, -box.halfExtents, box.halfExtents);
    return glm::length(q - clamped);
}

// The distance from a point on the segment to a convex box is convex along the segment, so a
// ternary search finds its minimum.
float segmentBoxDistance(const glm::vec3& a, const glm::vec3& b, const WorldShape& box) {
    float lo = 0, hi = 1;
    // Each round keeps two thirds of the interval; 60 rounds shrink it to about 3e-11 of its
    // length, below what a float can tell apart.
    for (int i = 0; i < 60; ++i) {
        float m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
        if (pointBoxDistance(a + (b - a) * m1, box) < pointBoxDistance(a + (b - a) * m2, box))
            hi = m2;
        else
            lo = m1;
    }
    return pointBoxDistance(a + (b - a) * ((lo + hi) / 2), box);
}

// Separating-axis test of two oriented boxes.
bool boxesOverlap(const WorldShape& a, const WorldShape& b) {
    // Works in a's frame, where r[i][j] is the cosine between axis i of a and axis j of b. The
    // boxes are apart if their centres, projected on some axis, lie further apart than the two
    // projected half sizes together. Fifteen axes settle it: three of each box and nine cross
    // products. Boxes that just touch overlap, because the comparisons are strict.
    glm::mat3 ra = glm::mat3_cast(a.rotation), rb = glm::mat3_cast(b.rotation);
    glm::mat3 r, absR;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            r[i][j] = glm::dot(ra[i], rb[j]);
            // Parallel edges have a cross product near zero, where rounding alone could make the
            // boxes look separated; the small addition prevents that.
            absR[i][j] = std::abs(r[i][j]) + 1e-6f;
        }
    glm::vec3 tw = b.center - a.center;
    glm::vec3 t(glm::dot(tw, ra[0]), glm::dot(tw, ra[1]), glm::dot(tw, ra[2]));
    const glm::vec3& ea = a.halfExtents;
    const glm::vec3& eb = b.halfExtents;
    for (int i = 0; i < 3; ++i) {
        float rA = ea[i], rB = eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2];
        if (std::abs(t[i]) > rA + rB) return false;
    }
    for (int j = 0; j < 3; ++j) {
        float rA = ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j], rB = eb[j];
        if (std::abs(t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j]) > rA + rB) return false;
    }
    // Cross products of one axis from each box find gaps between edges that no face axis shows.
    // They are not normalised: both sides of the comparison scale alike.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            float rA = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
            float rB = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
            float dist = std::abs(t[i2] * r[i1][j] - t[i1] * r[i2][j]);
            if (dist > rA + rB) return false;
        }
    return true;
}

// Takes the smaller root of the quadratic, whose leading coefficient is 1 because the direction
// has unit length. From (0,0,-5) along +z to a unit sphere at the origin, b = -5, cc = 24 and h =
// 1, so t = 4.
std::optional<float> raySphere(const Ray& ray, const glm::vec3& c, float radius) {
    glm::vec3 oc = ray.origin - c;
    float b = glm::dot(oc, ray.direction);
    float cc = glm::dot(oc, oc) - radius * radius;
    float h = b * b - cc;
    if (h < 0) return std::nullopt;
    float t = -b - std::sqrt(h);
    // The near root is negative when the ray starts inside the sphere or has already passed it;
    // neither is a hit.
    if (t < 0) return std::nullopt;
    return t;
}

// Clips the ray against the three pairs of parallel faces in the box's frame: it is inside from
// the latest entry, tmin, to the earliest exit, tmax. Rotation keeps lengths, so tmin is also the
// distance in world space. The normal is written on a hit alone.
std::optional<float> rayBox(const WorldShape& box, const Ray& ray, glm::vec3* normal) {
    glm::quat inv = glm::inverse(box.rotation);
    glm::vec3 o = inv * (ray.origin - box.center);
    glm::vec3 d = inv * ray.direction;
    float tmin = -unlimited, tmax = unlimited;
    int axis = -1;
    float sign = 0;
    for (int i = 0; i < 3; ++i) {
        float h = box.halfExtents[i];
        // A ray parallel to this pair of faces stays between them or outside them for its whole
        // length, and dividing by d[i] would not be usable.
        if (std::abs(d[i]) < epsilon) {
            if (o[i] < -h || o[i] > h) return std::nullopt;
            continue;
        }
        float t1 = (-h - o[i]) / d[i], t2 = (h - o[i]) / d[i];
        // The entry face is the low one, with normal -1, unless the ray runs towards negative
        // values, when the swap makes it the high one.
        float s = -1;
        if (t1 > t2) {
            std::swap(t1, t2);
            s = 1;
        }
        if (t1 > tmin) {
            tmin = t1;
            axis = i;
            sign = s;
        }
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return std::nullopt;
    }
    if (tmin < 0 || axis < 0) return std::nullopt; // starts inside, or the box is behind
    if (normal) {
        glm::vec3 n(0);
        n[axis] = sign;
        *normal = box.rotation * n;
    }
    return tmin;
}

std::optional<float> rayCapsule(const WorldShape& cap, const Ray& ray, glm::vec3* normal) {
    const glm::vec3 &a = cap.a, &b = cap.b;
    const float r = cap.radius;
    // From inside one part the ray could still enter another, such as an end sphere from within
    // the cylinder, and that would count as a hit.
    if (glm::length(ray.origin - closestOnSegment(ray.origin, a, b)) < r) return std::nullopt;
    // The capsule is the union of its two end spheres and the cylinder between them; the ray
    // (starting outside all three) enters the union where it first enters one of them.
    std::optional<float> best;
    auto consider = [&](std::optional<float> t) {
        if (t && (!best || *t < *best)) best = t;
    };
    consider(raySphere(ray, a, r));
    consider(raySphere(ray, b, r));
    // The cylinder's quadratic, multiplied through by baba so that the axis needs no normalising.
    // It is skipped for a sphere, which has no axis, and for a ray along the axis, which can enter
    // through the end spheres alone.
    glm::vec3 ba = b - a, oa = ray.origin - a;
    float baba = glm::dot(ba, ba), bard = glm::dot(ba, ray.direction), baoa = glm::dot(ba, oa);
    float rdoa = glm::dot(ray.direction, oa), oaoa = glm::dot(oa, oa);
    float qa = baba - bard * bard;
    if (baba > epsilon && qa > epsilon) {
        float qb = baba * rdoa - baoa * bard;
        float qc = baba * oaoa - baoa * baoa - r * r * baba;
        float h = qb * qb - qa * qc;
        if (h >= 0) {
            float t = (-qb - std::sqrt(h)) / qa;
            // y runs from 0 at a to baba at b. Outside that range the point is on the endless
            // cylinder but beyond the capsule's straight part.
            float y = baoa + t * bard;
            if (t >= 0 && y > 0 && y < baba) consider(t);
        }
    }
    if (best && normal) {
        glm::vec3 p = ray.point(*best);
        // The surface normal points away from the nearest point of the axis. With a radius of zero
        // there is no such direction, so the normal faces back along the ray.
        glm::vec3 n = p - closestOnSegment(p, a, b);
        *normal = glm::length(n) > epsilon ? glm::normalize(n) : -ray.direction;
    }
    return best;
}

} // namespace

std::optional<float> intersect(const WorldShape& shape, const Ray& ray, glm::vec3* normal) {
    return shape.kind == WorldShape::Kind::Box ? rayBox(shape, ray, normal) : rayCapsule(shape, ray, normal);
}

bool overlaps(const WorldShape& a, const WorldShape& b) {
    using K = WorldShape::Kind;
    // Touching shapes overlap in each of the three cases. Capsules compare squared distances,
    // which spares a root; a mixed pair is sorted into box and capsule first, so the order of the
    // arguments does not matter.
    if (a.kind == K::Box && b.kind == K::Box) return boxesOverlap(a, b);
    if (a.kind == K::Capsule && b.kind == K::Capsule) {
        float r = a.radius + b.radius;
        return segmentSegmentDistance2(a.a, a.b, b.a, b.b) <= r * r;
    }
    const WorldShape& box = a.kind == K::Box ? a : b;
    const WorldShape& cap = a.kind == K::Box ? b : a;
    return segmentBoxDistance(cap.a, cap.b, box) <= cap.radius;
}

// ---------------------------------------------------------------------------------------
// Colliders

void Collider::onDisable() {
    // Tells the service to drop this collider's pairs; without a service there is nothing to drop.
    if (Physics* physics = gameObject().world().service<Physics>()) physics->colliderDisabled(*this);
}

// Shared by the box and mesh colliders. A mirrored object has a negative scale, and negative half
// extents would break the clamping and face tests, hence abs: size 2 at scale -3 gives a half
// extent of 3.
WorldShape Collider::boxShape(const glm::vec3& size) const {
    const Transform& t = transform();
    WorldShape s;
    s.kind = WorldShape::Kind::Box;
    s.center = t.transformPoint(center);
    s.rotation = t.rotation();
    s.halfExtents = glm::abs(size * t.lossyScale()) * 0.5f;
    return s;
}

void BoxCollider::describe(ClassBuilder<BoxCollider>& c) {
    describeCollider(c);
    ENGINE_FIELDS(c, size);
}

void SphereCollider::describe(ClassBuilder<SphereCollider>& c) {
    describeCollider(c);
    ENGINE_FIELDS(c, radius);
}

// A sphere is a capsule with both ends at its centre. It stays round under uneven scale: radius
// 0.5 at scale (1, 2, -4) becomes 2.
WorldShape SphereCollider::worldShape() const {
    const Transform& t = transform();
    glm::vec3 scale = glm::abs(t.lossyScale());
    WorldShape s;
    s.kind = WorldShape::Kind::Capsule;
    s.center = s.a = s.b = t.transformPoint(center);
    s.radius = std::abs(radius) * std::max({scale.x, scale.y, scale.z});
    return s;
}

void CapsuleCollider::describe(ClassBuilder<CapsuleCollider>& c) {
    describeCollider(c);
    ENGINE_FIELDS(c, radius, height, direction);
}

WorldShape CapsuleCollider::worldShape() const {
    const Transform& t = transform();
    glm::vec3 scale = glm::abs(t.lossyScale());
    // The clamp keeps a value outside the enum from indexing past the vectors below.
    int axis = std::clamp(static_cast<int>(direction), 0, 2);
    float across = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
    WorldShape s;
    s.kind = WorldShape::Kind::Capsule;
    s.center = t.transformPoint(center);
    s.radius = std::abs(radius) * across;
    // height includes both caps, so the radius comes off each half: height 2 and radius 0.5 at
    // scale 1 leave 0.5 each way. A height below twice the radius gives 0, a sphere.
    float half = std::max(0.0f, std::abs(height) * scale[axis] * 0.5f - s.radius);
    glm::vec3 localAxis(0);
    localAxis[axis] = 1;
    glm::vec3 along = t.rotation() * localAxis * half;
    s.a = s.center - along;
    s.b = s.center + along;
    return s;
}

void MeshCollider::describe(ClassBuilder<MeshCollider>& c) {
    describeCollider(c);
    ENGINE_FIELDS(c, size);
}

// ---------------------------------------------------------------------------------------
// The service

std::vector<RaycastHit> ColliderPhysics::raycastAll(const Ray& in, float maxDistance, std::uint32_t layerMask,
                                                    TriggerHits triggers) {
    std::vector<RaycastHit> hits;
    // A direction without length cannot be normalised, so it hits nothing.
    if (glm::length(in.direction) < epsilon) return hits;
    // Callers may pass a direction of another length; normalising it makes distances and
    // maxDistance world units.
    Ray ray{in.origin, glm::normalize(in.direction)};
    for (Collider* c : m_world.enabled<Collider>()) {
        if (triggers == TriggerHits::Ignore && c->isTrigger) continue;
        int layer = c->gameObject().layer;
        // Shifting by a layer outside 0..31 would be undefined, so such an object is left out
        // whatever the mask.
        if (layer < 0 || layer > 31 || !(layerMask & (1u << layer))) continue;
        glm::vec3 normal(0);
        auto t = intersect(c->worldShape(), ray, &normal);
        if (!t || *t > maxDistance) continue;
        hits.push_back({c, ray.point(*t), normal, *t});
    }
    // Hits at equal distance keep the order in which the world lists the colliders, so repeated
    // queries agree on the first.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return hits;
}

std::optional<RaycastHit> ColliderPhysics::raycast(const Ray& ray, float maxDistance, std::uint32_t layerMask,
                                                   TriggerHits triggers) {
    // Collects and sorts every hit, so it filters and breaks ties exactly as raycastAll does, at
    // the same cost.
    auto hits = raycastAll(ray, maxDistance, layerMask, triggers);
    if (hits.empty()) return std::nullopt;
    return hits.front();
}

void ColliderPhysics::colliderDisabled(Collider& c) {
    // The collider may stand on either side of a pair, as the trigger or as the other.
    std::erase_if(m_contacts, [uid = c.uid()](const auto& p) { return p.first == uid || p.second == uid; });
}

// Runs in two stages: first it finds all new pairs without calling any hook, then it delivers
// them. A hook that moves something therefore does not change which entries this poll reports.
void ColliderPhysics::poll(World& world) {
    struct Entry {
        BehaviourId trigger;
        ObjectId other;
    };
    std::vector<Entry> entries;
    std::set<std::pair<std::uint64_t, std::uint64_t>> now;
    std::vector<Collider*> colliders;
    bool anyTrigger = false;
    for (Collider* c : world.enabled<Collider>()) {
        colliders.push_back(c);
        anyTrigger = anyTrigger || c->isTrigger;
    }
    if (!anyTrigger) {
        m_contacts.clear();
        return;
    }
    // Computed once per collider rather than once per pair; shapes[i] belongs to colliders[i].
    std::vector<WorldShape> shapes;
    shapes.reserve(colliders.size());
    for (Collider* c : colliders) shapes.push_back(c->worldShape());
    for (std::size_t i = 0; i < colliders.size(); ++i) {
        Collider* t = colliders[i];
        if (!t->isTrigger) continue;
        // Runs over the whole list, not just the later colliders, because pairs have a direction:
        // two overlapping triggers each get an entry for the other.
        for (std::size_t j = 0; j < colliders.size(); ++j) {
            Collider* o = colliders[j];
            if (&o->gameObject() == &t->gameObject() || !overlaps(shapes[i], shapes[j])) continue;
            auto key = std::make_pair(t->uid(), o->uid());
            now.insert(key);
            // Entries are per collider, so an object with two colliders in the trigger enters
            // twice. They hold ids instead of pointers, since an earlier hook may destroy either
            // side.
            if (!m_contacts.contains(key)) entries.push_back({t->id(), o->gameObject().id()});
        }
    }
    // Must come before the hooks: one that switches a collider off erases its pairs from
    // m_contacts, and a later assignment would bring them back.
    m_contacts = std::move(now);
    // Hooks may move, switch off or destroy anything; deliver only to what still exists.
    for (const Entry& e : entries) {
        Behaviour* trigger = world.resolve(e.trigger);
        Object* other = world.resolve(e.other);
        if (!trigger || !other) continue;
        Object& owner = trigger->gameObject();
        // Behaviours added by a hook lie beyond count and are not called for this entry; the
        // second test in the loop covers a list that has become shorter.
        const std::size_t count = owner.components().size();
        for (std::size_t k = 0; k < count && k < owner.components().size(); ++k) {
            Behaviour& b = *owner.components()[k];
            if (b.isActiveAndEnabled()) b.onTriggerEnter(*other);
        }
    }
}

ENGINE_DEFAULT_SERVICE(Physics, ColliderPhysics)

} // namespace engine
