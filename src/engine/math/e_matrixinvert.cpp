// Matrix inverses: the affine inverse of an EMatrix4 and Gauss-Jordan inversion of a square matrix.
#include "math/e_matrix.h"

#include <cmath>

int EMatrix4::InvertAffine(EMatrix4& out, const EMatrix4& in)
{
    // Read from a copy: out may be in, and a singular matrix must leave out as it was.
    const EMatrix4 a = in;
    const f32 m00 = a.At(0, 0), m01 = a.At(0, 1), m02 = a.At(0, 2);
    const f32 m10 = a.At(1, 0), m11 = a.At(1, 1), m12 = a.At(1, 2);
    const f32 m20 = a.At(2, 0), m21 = a.At(2, 1), m22 = a.At(2, 2);
    const f32 det = m00 * m11 * m22 - m00 * m21 * m12 + m10 * m21 * m02 - m10 * m01 * m22 + m20 * m01 * m12 -
                    m20 * m11 * m02;
    if (det == 0.0f) {
        return 0;
    }

    // The adjugate over the determinant: out(r, c) = cofactor(c, r) / det.
    f32 inverse[3][3];
    inverse[0][0] = (m11 * m22 - m12 * m21) / det;
    inverse[0][1] = (m02 * m21 - m01 * m22) / det;
    inverse[0][2] = (m01 * m12 - m02 * m11) / det;
    inverse[1][0] = (m12 * m20 - m10 * m22) / det;
    inverse[1][1] = (m00 * m22 - m02 * m20) / det;
    inverse[1][2] = (m02 * m10 - m00 * m12) / det;
    inverse[2][0] = (m10 * m21 - m11 * m20) / det;
    inverse[2][1] = (m01 * m20 - m00 * m21) / det;
    inverse[2][2] = (m00 * m11 - m01 * m10) / det;

    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            out.At(r, c) = inverse[r][c];
        }
        out.At(r, 3) = 0.0f;
    }
    // The translation row is -t x (inverse 3x3 part).
    const f32 tx = a.At(3, 0), ty = a.At(3, 1), tz = a.At(3, 2);
    for (int c = 0; c < 3; ++c) {
        out.At(3, c) = -(tx * inverse[0][c] + ty * inverse[1][c] + tz * inverse[2][c]);
    }
    out.At(3, 3) = 1.0f;
    return 1;
}

int EInvertSquareMatrix(f32** rows, int n)
{
    constexpr int kMaxOrder = 256;
    // The work arrays are fixed at 256 entries; a larger matrix would overrun them, so it is refused.
    if (n > kMaxOrder) {
        return 0;
    }
    int marks[kMaxOrder];           // -1 unused; 0 once a pivot came from that row and column
    int pivotRows[kMaxOrder];
    int pivotColumns[kMaxOrder];
    for (int i = 0; i < n; ++i) {
        marks[i] = -1;
    }

    int pivotRow = 0;
    int pivotColumn = 0;
    for (int step = 0; step < n; ++step) {
        f32 largest = 0.0f;
        for (int r = 0; r < n; ++r) {
            if (marks[r] == 0) {
                continue;
            }
            for (int c = 0; c < n; ++c) {
                if (marks[c] == -1) {
                    // Greater or equal: among equal candidates the last one found is the pivot.
                    if (std::fabs(rows[r][c]) >= largest) {
                        largest = std::fabs(rows[r][c]);
                        pivotRow = r;
                        pivotColumn = c;
                    }
                } else if (marks[c] > 0) {
                    return 0;       // a column was used as pivot twice
                }
            }
        }

        ++marks[pivotColumn];
        if (pivotRow != pivotColumn) {
            for (int c = 0; c < n; ++c) {
                const f32 swap = rows[pivotRow][c];
                rows[pivotRow][c] = rows[pivotColumn][c];
                rows[pivotColumn][c] = swap;
            }
        }
        pivotRows[step] = pivotRow;
        pivotColumns[step] = pivotColumn;

        f32* pivotLine = rows[pivotColumn];
        if (pivotLine[pivotColumn] == 0.0f) {
            return 0;
        }
        const f32 reciprocal = 1.0f / pivotLine[pivotColumn];
        pivotLine[pivotColumn] = 1.0f;
        for (int c = 0; c < n; ++c) {
            pivotLine[c] *= reciprocal;
        }

        for (int r = 0; r < n; ++r) {
            if (r == pivotColumn) {
                continue;
            }
            const f32 factor = rows[r][pivotColumn];
            rows[r][pivotColumn] = 0.0f;
            for (int c = 0; c < n; ++c) {
                rows[r][c] -= pivotLine[c] * factor;
            }
        }
    }

    // Undo the row exchanges as column exchanges, last step first.
    for (int step = n - 1; step >= 0; --step) {
        if (pivotRows[step] != pivotColumns[step]) {
            for (int r = 0; r < n; ++r) {
                const f32 swap = rows[r][pivotRows[step]];
                rows[r][pivotRows[step]] = rows[r][pivotColumns[step]];
                rows[r][pivotColumns[step]] = swap;
            }
        }
    }
    return 1;
}
