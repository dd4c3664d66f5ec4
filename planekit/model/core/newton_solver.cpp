// The damped Newton solver behind the projection onto an ellipse and the fillet of two curves
// through a point: finite-difference Jacobian, the linear algebra of the spline library, damped
// first steps, bounded and periodic variables.
#include "model_support.h"

#include <algorithm>

using namespace planekit;

namespace {

double Norm(const double* v, long n)
{
    // A single component needs no squaring, so a very large or very small value cannot overflow or
    // underflow on the way.
    if (n == 1)
        return std::fabs(v[0]);
    double sum = 0.0;
    for (long i = 0; i < n; ++i)
        sum += v[i] * v[i];
    return std::sqrt(sum);
}

// The solver's working vectors and Jacobian: on the stack up to five variables, else five heap
// blocks freed on every path.
class Workspace {
public:
    explicit Workspace(long n)
    {
        // In the small case the pointers aim into this object itself, so a copied Workspace would
        // still point at the buffers of the first one.
        if (n <= kLocal) {
            for (int k = 0; k < 4; ++k)
                vec_[k] = localVec_[k];
            jac_ = localJac_;
            return;
        }
        const std::size_t count = static_cast<std::size_t>(n);
        for (int k = 0; k < 4; ++k) {
            heap_[k].Reset(count * sizeof(double));
            vec_[k] = static_cast<double*>(heap_[k].get());
        }
        heap_[4].Reset(count * count * sizeof(double));
        jac_ = static_cast<double*>(heap_[4].get());
    }
    // Must be checked before the arrays are used: above five variables any of the blocks may be
    // null.
    bool ok() const { return vec_[0] && vec_[1] && vec_[2] && vec_[3] && jac_; }
    double* x() const { return vec_[0]; }
    double* f() const { return vec_[1]; }
    double* w() const { return vec_[2]; }
    double* spare() const { return vec_[3]; }
    double* jacobian() const { return jac_; }

private:
    static constexpr long kLocal = 5;
    double localVec_[4][kLocal];
    double localJac_[kLocal * kLocal];
    HeapBlock heap_[5];
    double* vec_[4] = {nullptr, nullptr, nullptr, nullptr};
    double* jac_ = nullptr;
};

// Brings a periodic variable back by whole periods; false when it overshot by more than ten.
bool Wrap(double& value, double bound, double period, bool above)
{
    // With bound 6 and period 6, a value of 20 lies 14 above and comes back as 14, 8, then 2. A
    // value above 66 is more than ten periods out and is refused unchanged.
    const double d = std::fabs(value - bound);
    if (10.0 * period < d)
        return false;
    // At most eleven periods are needed; the limit also ends the loop where a period is below
    // the spacing of doubles at this magnitude.
    for (int k = 0; k < 12 && (above ? value > bound : value < bound); ++k)
        value += above ? -period : period;
    // If whole periods did not bring the value inside, it is put on the bound itself.
    if (above ? value > bound : value < bound)
        value = bound;
    return true;
}

}  // namespace

void ZKqnwt2(QnwtParams* params, QnwtFunction* function, long* status)
{
    Status st(status);
    if (params == nullptr || function == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    QnwtParams& p = *params;
    const long n = p.numVars;
    // The tolerances are tested as !(x > 0.0) so that a NaN is refused along with zero and
    // negative values.
    if (n < 1 || !(p.funcTol > 0.0) || !(p.stepTol > 0.0) || p.maxIter < 1 || p.lower == nullptr ||
        p.upper == nullptr || p.start == nullptr || p.solution == nullptr) {
        st.Fail(ZK_INVALID_ARG);
        return;
    }
    for (long i = 0; i < n; ++i) {
        // Written as a negated chain so that a NaN, or a lower bound above the upper one, fails
        // here too. The start must already lie inside its bounds, ends included.
        if (!(p.lower[i] <= p.start[i] && p.start[i] <= p.upper[i])) {
            st.Fail(ZK_INVALID_ARG);
            return;
        }
    }
    Workspace ws(n);
    if (!ws.ok()) {
        st.Fail(ZK_NO_MEMORY);
        return;
    }
    double* X = ws.x();
    double* F = ws.f();
    double* W = ws.w();
    double* J = ws.jacobian();
    const auto periodic = [&](long i) { return p.periodic != nullptr && p.periodic[i] != 0; };

    // Taken before the tolerances are scaled, so the first difference step is a tenth of the
    // caller's own stepTol.
    double h = 0.1 * p.stepTol;
    double previousResidual = 0.0;
    double lambda = 0.25;
    p.numIter = 0;
    // The norms run over n components, so the tolerances grow with the root of n: for four
    // variables 1e-6 becomes 2e-6. The scaled values are stored in params, where the callback sees
    // them too.
    const double rootN = std::sqrt(static_cast<double>(n));
    p.funcTol *= rootN;
    p.stepTol *= rootN;
    const double funcTol = p.funcTol;
    const double stepTol = p.stepTol;

    long cb = 0;
    // The callback reports through its own status, and a failure at the start point returns before
    // solution is written.
    function(p.start, F, params, &cb);
    if (!st.Take(cb))
        return;
    p.residual = Norm(F, n);
    for (long i = 0; i < n; ++i)
        p.solution[i] = p.start[i];

    for (;;) {
        for (long i = 0; i < n; ++i) {
            const double over = p.solution[i] - p.upper[i];
            if (over >= 0.0 && over < stepTol)
                p.solution[i] = p.upper[i];
        }
        long rc = 0;
        long count = n;
        BSAdjustToBounds(&rc, &count, p.lower, p.upper, p.periodic, p.solution, X);
        if (!st.Library(rc))
            return;

        cb = 0;
        function(X, F, params, &cb);
        if (!st.Take(cb))
            return;
        p.residual = Norm(F, n);
        const double xNorm = Norm(X, n);
        p.numIter += 1;

        // The difference step follows the residual down but does not grow back with it: from 1e-7,
        // a residual of 1e-9 makes it 1e-9 for later passes too. The floor of 1e-12 keeps the
        // divisor below from reaching zero.
        h = std::max(std::min(h, p.residual), 1e-12);

        for (long j = 0; j < n; ++j) {
            const double saved = X[j];
            // Close to the upper bound the probe steps backwards, so that the callback is not
            // asked for a point beyond it.
            const bool forward = X[j] + h < p.upper[j];
            X[j] = forward ? X[j] + h : X[j] - h;
            cb = 0;
            function(X, W, params, &cb);
            if (!st.Take(cb))
                return;
            const double wNorm = Norm(W, n);
            // A probe point that already meets the function tolerance is taken as the answer at
            // once, shifted variable included, without finishing the Jacobian.
            if (wNorm < funcTol) {
                for (long i = 0; i < n; ++i)
                    p.solution[i] = X[i];
                p.residual = wNorm;
                return;
            }
            X[j] = saved;
            // Column j holds the derivatives by variable j, with the rows stored one after
            // another. The backward case swaps the operands so that the sign stays right.
            for (long i = 0; i < n; ++i)
                J[i * n + j] = forward ? (W[i] - F[i]) / h : (F[i] - W[i]) / h;
        }

        rc = 0;
        count = n;
        std::int16_t pivoting = 1;
        BSLinearSystemFactor(&rc, &count, J, &pivoting, W);
        if (!st.Library(rc))
            return;
        rc = 0;
        BSLinearSystemSolve(&rc, &count, J, W);
        if (!st.Library(rc))
            return;
        const double* s = W;
        const double stepNorm = Norm(s, n);

        double t = 1.0;
        // The first two passes are damped and later ones take the full step.
        if (p.numIter >= 3) {
            lambda = 1.0;
            t = 1.0;
        } else {
            if (p.numIter == 2 && p.residual < previousResidual)
                lambda = std::min(lambda + 0.25, 1.0);
            else
                lambda = 0.25;
            if (stepNorm > stepTol) {
                // The factor t is at most lambda. In pass one lambda is 0.25, so c is 1 and t is
                // 0.25 * min(xNorm / stepNorm, 1), which limits the move to a quarter of the
                // length of X. If pass two has a smaller residual, lambda is 0.5, c is 2/3 and t
                // lies between 1/3 and 1/2.
                const double c = (1.0 - lambda) * 4.0 / 3.0;
                t = 0.25 * c * std::min(xNorm / stepNorm, 1.0) + (1.0 - c);
            } else {
                t = lambda;
            }
        }

        for (long i = 0; i < n; ++i)
            p.solution[i] = X[i] - t * s[i];

        for (long i = 0; i < n; ++i) {
            double& v = p.solution[i];
            const double period = p.upper[i] - p.lower[i];
            if (v > p.upper[i]) {
                // A variable that is not periodic, or that passed the bound by less than stepTol,
                // stops on the bound. Wrapping such a tiny excess would throw the iterate to the
                // other end of the range.
                if (std::fabs(v - p.upper[i]) < stepTol || !periodic(i)) {
                    v = p.upper[i];
                } else {
                    if (!Wrap(v, p.upper[i], period, true)) {
                        st.Fail(ZK_NO_SOLUTION);
                        return;
                    }
                    lambda = 0.25;
                }
            } else if (v < p.lower[i]) {
                if (std::fabs(v - p.lower[i]) < stepTol || !periodic(i)) {
                    v = p.lower[i];
                } else {
                    if (!Wrap(v, p.lower[i], period, false)) {
                        st.Fail(ZK_NO_SOLUTION);
                        return;
                    }
                    lambda = 0.25;
                }
            }
        }

        previousResidual = p.residual;
        // The step is judged before damping, and residual belongs to X, not to the solution just
        // stored. Running out of passes sets no failure here, so a caller must look at residual
        // and numIter to tell how the search ended.
        if (p.numIter >= p.maxIter || stepNorm <= stepTol || p.residual <= funcTol)
            return;
    }
}
